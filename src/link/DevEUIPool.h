#pragma once

#include <QString>
#include <cstdint>

// The HWID-to-DevEUI pool: one text file of "name=value" lines shared by every program on the
// machine. "Next=" holds the DevEUI handed out next, and each HWID line the DevEUI given to that
// device, all as hex digits (written as 16 upper-case digits). Names match without case.

// The pool file in the data folder.
QString DevEUIFileName();

// A DevEUI as the pool writes it and the windows show it: 16 upper-case hex digits.
QString DevEUIText(uint64_t devEui);

// Whether HWID can be a name in the pool file: not empty, not "Next", and without "=" or control
// characters, which would end or split its line.
bool ValidHWID(const QString& HWID);

// The DevEUI of HWID, allocating the next one from the pool when HWID has none (or one not
// written with 16 digits). The file's machine-wide lock is held from reading to writing, so
// programs allocating at the same moment never hand out one value twice. A pool file without a
// "Next" line, or with a value that is not hex, raises KvError (a conversion error) and is not
// written; so does an HWID that is not ValidHWID, and a pool whose "Next" is FFFFFFFFFFFFFFFF (used
// up: it never wraps to 0). A pool that cannot be read (no permission, a folder, a FIFO) raises
// "Fout in LockAndLoad(): " with the cause, at once. The pool is edited as one text, so memory
// stays within a few times the file's size.
uint64_t AllocateDevEUI(const QString& HWID, const QString& fileName = DevEUIFileName());
