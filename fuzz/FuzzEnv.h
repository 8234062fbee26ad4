#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What every harness sets up once: an application object (sockets and files want one), a private
// program folder (settings, credentials, data) and a private runtime folder (file locks), so a
// campaign never touches a real user's files.
namespace FuzzEnv {

// Call from LLVMFuzzerInitialize or at the first input; later calls do nothing.
void Init();

// The program folder; settings, credentials and data files live beside "<folder>/kv2907tool".
QString Folder();

// Writes bytes to the file name inside the program folder (replacing it) and returns its path.
QString WriteFile(const QString& name, const QByteArray& bytes);

// The input as a byte array, copied (Qt's views need no lasting storage).
inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A check that holds for every input; a failure aborts, so the fuzzer keeps the input.
void Require(bool condition, const char* what);

} // namespace FuzzEnv
