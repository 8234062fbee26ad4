#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One running copy per program file. The instance listens on a local socket named after
// InstanceName() in the user's private runtime folder (UserRuntimeDir(): mode 0700 and owned by
// the user, so nobody else's socket is ever used). A second start of the same program file hands
// its arguments to the running copy and ends; a start from another folder has another name and
// runs side by side. A socket file left behind by a crashed copy answers no connection: it is
// removed and this start listens in its place. The check and the listen run under a file lock,
// so two starts at the same moment do not both become the running copy.
//
// Use from main (window thread), before any window exists:
//     TSingleInstance instance;
//     LibHooks().handedToRunningInstance = [&] { return instance.CheckSingleInstance(args); };
//     ... once the main window exists:
//     QObject::connect(&instance, &TSingleInstance::textReceived, mainForm, &TKVForm::ReceiveText);
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit TSingleInstance(QObject* parent = nullptr);                              // InstanceName()
    explicit TSingleInstance(const QString& instanceName, QObject* parent = nullptr); // tests
    ~TSingleInstance() override;

    // True when a running copy took arguments ("1", each argument, "2", acknowledged): this
    // process then ends with exit code 0 and creates no window. Otherwise this object listens
    // and false is returned. Raises KvError when it can neither hand over nor listen.
    bool CheckSingleInstance(const QStringList& arguments);

    // Hands the batch to the running copy and waits, at most timeoutMs, for its acknowledgement.
    bool SendArguments(const QStringList& arguments, int timeoutMs = 5000);

    // The socket's full path.
    QString ServerPath() const;
    bool IsListening() const;

signals:
    // One text of a batch, in the order sent: "1", the arguments, "2" (TKVForm::ReceiveText).
    void textReceived(const QString& text);

private:
    void Listen();
    void OnNewConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
