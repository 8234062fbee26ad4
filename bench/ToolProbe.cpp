// A probe that tool_stream_bench preloads (LD_PRELOAD) into kv2907tool; the program itself has no
// hook for it. It reads only what the user sees:
// - the moment the main window ("Form22") gets its first paint event and the moment that paint
//   is done (the next turn of the event loop), as CLOCK_MONOTONIC nanoseconds, written to
//   $KV_PROBE_OUT as soon as they are known;
// - on SIGUSR2, the rows of the value list ("KVListBox1", through its item model, as assistive
//   technologies read them), the lines of the Events pane ("edLog") and every line about a
//   receive overflow that the Events pane showed meanwhile (watched as the pane's text changes,
//   since the pane keeps only its last lines), written to $KV_PROBE_OUT followed by "end".
// - with $KV_PROBE_PAINTS set, how often each widget was painted and how many pixels those paints
//   covered, in the dump as "paints <class>/<objectName> <count> <pixels> <width>x<height>" (the
//   widget's size at its last paint; this watch costs time itself, so the CPU figures of such a
//   run are not the tool's).
// The event filter that waits for the first paint removes itself then, so the probe costs
// nothing while the tool runs.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMap>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

qint64 NowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

QString OutPath()
{
    return qEnvironmentVariable("KV_PROBE_OUT");
}

QByteArray g_paint; // the first-paint lines, repeated at the top of every dump

void Write(const QByteArray& text)
{
    QSaveFile f(OutPath());
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(text);
    f.commit();
}

QWidget* Named(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QByteArray Escaped(QString s)
{
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.toUtf8();
}

QStringList g_overflows; // Events lines about a receive overflow, as they were shown

// The lines that an edit of the Events pane added, kept when they tell of an overflow.
void WatchEvents(QPlainTextEdit* events)
{
    QTextDocument* doc = events->document();
    QObject::connect(doc, &QTextDocument::contentsChange, doc, [doc](int position, int, int added) {
        for (QTextBlock b = doc->findBlock(position); b.isValid() && b.position() <= position + added;
             b = b.next())
            if (b.text().contains(QLatin1String("overflowed")) && !g_overflows.contains(b.text()))
                g_overflows.append(b.text());
    });
}

struct TPaints
{
    qint64 count = 0;
    qint64 pixels = 0;
    QSize size; // the widget's size at its last paint
};
QMap<QByteArray, TPaints> g_paints; // by "<class>/<objectName>" of the painted widget

class TPaintCount : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* w = static_cast<QWidget*>(watched);
            const QWidget* named = w;
            while ((named->objectName().isEmpty() || named->objectName().startsWith(QLatin1String("qt_"))) &&
                   named->parentWidget())
                named = named->parentWidget();
            TPaints& p =
                g_paints[QByteArray(w->metaObject()->className()) + '/' + named->objectName().toUtf8()];
            ++p.count;
            p.size = w->size();
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                p.pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

void Dump()
{
    QByteArray out = g_paint;
    for (auto it = g_paints.cbegin(); it != g_paints.cend(); ++it)
        out += "paints " + it.key() + ' ' + QByteArray::number(it->count) + ' ' +
               QByteArray::number(it->pixels) + ' ' + QByteArray::number(it->size.width()) + 'x' +
               QByteArray::number(it->size.height()) + '\n';
    if (QWidget* list = Named(QStringLiteral("KVListBox1"))) {
        if (auto* view = list->findChild<QTableView*>()) {
            const QAbstractItemModel* m = view->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                out += "row";
                for (int c = 0; c < m->columnCount(); ++c)
                    out += '\t' + Escaped(m->data(m->index(r, c)).toString());
                out += '\n';
            }
        }
    }
    if (auto* events = qobject_cast<QPlainTextEdit*>(Named(QStringLiteral("edLog")))) {
        const QStringList lines = events->toPlainText().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            out += "event\t" + Escaped(line) + '\n';
    }
    for (const QString& line : g_overflows)
        out += "event\t" + Escaped(line) + '\n';
    out += "end\n";
    Write(out);
}

// $KV_PROBE_CLICK names a button that is clicked once the main window is painted, as a user
// would; half a second later the visible windows are listed ("window <objectName>").
void ClickAsked()
{
    const QString name = qEnvironmentVariable("KV_PROBE_CLICK");
    if (name.isEmpty())
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(Named(name))) {
        button->click();
        g_paint += "clicked " + name.toUtf8() + '\n';
    }
    QTimer::singleShot(500, qApp, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                g_paint += "window " + w->objectName().toUtf8() + '\n';
        Write(g_paint);
    });
}

class TFirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* w = static_cast<QWidget*>(watched)->window();
            if (w && w->objectName() == QLatin1String("Form22")) {
                g_paint = "paint_start_ns " + QByteArray::number(NowNs()) + '\n';
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, this, [this] {
                    g_paint += "paint_done_ns " + QByteArray::number(NowNs()) + '\n';
                    Write(g_paint);
                    ClickAsked();
                });
            }
        }
        return false;
    }
};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

void Install()
{
    if (OutPath().isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    qApp->installEventFilter(new TFirstPaint);
    if (!qEnvironmentVariableIsEmpty("KV_PROBE_PAINTS"))
        qApp->installEventFilter(new TPaintCount);
    if (auto* events = qobject_cast<QPlainTextEdit*>(Named(QStringLiteral("edLog"))))
        WatchEvents(events);
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char c = 0;
        if (::read(g_pipe[0], &c, 1) == 1)
            Dump();
    });
    struct sigaction sa
    {
    };
    sa.sa_handler = OnSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR2, &sa, nullptr);
}

// Runs from the application's constructor, before its event dispatcher exists: the probe is
// installed from the event loop's first turn, still before the first paint.
void InstallLater()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &Install, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallLater)
