#pragma once

#include <QString>
#include <QThread>
#include <memory>
#include <optional>

class THttpClient;

// The machine's public IP address, looked up in the background through a public-IP web service
// at most once an hour across runs of the program. Settings, section "sys": "globalIP" (the last
// answer), "globalIPDT" (when the last lookup was tried) and "globalIPServer" (the service's
// address; the path is fixed).

inline constexpr const char* kGlobalIPUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0 ";

// Returns the address stored by an earlier lookup (empty when none) and starts a lookup thread
// unless one is running already or the program is ending.
QString GlobalIP();

// The lookup thread: waits until the hour since the last attempt is over (polling every 100 ms),
// records the attempt, asks the service and stores a good answer; repeats until an answer is
// stored or the stop flag is set.
class TGetGlobalIP : public QThread
{
protected:
    void run() override;
};

// An answer body is stored as received, less one trailing line break; a body holding other
// control characters (which would break the settings line or the identity record) is refused.
std::optional<QString> GlobalIPFromBody(const QByteArray& body);

// Start-up clears the stop flag; shutdown sets it and waits for a running lookup to end.
void ClearGlobalIPStop();
void SetGlobalIPStop();

// Waits up to timeoutMs for a running lookup to end; true when none runs.
bool WaitForGlobalIPLookup(int timeoutMs);

// The client that asks the service (by default libcurl with the user agent above, abandoned when
// the stop flag is set); tests hand in their own. nullptr restores the default.
void SetGlobalIPHttpClient(std::shared_ptr<THttpClient> client);
