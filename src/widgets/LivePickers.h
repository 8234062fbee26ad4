#pragma once

#include <QList>
#include <QScopedValueRollback>
#include <QString>

// The process-wide list of the live pickers of one kind, in creation order: a picker enters it
// when created and leaves it when destroyed. Main thread only.
template <typename T>
class TLivePickers
{
public:
    static const QList<T*>& Instances() { return List(); }

protected:
    explicit TLivePickers(T* self) : m_self(self) { List().append(self); }
    ~TLivePickers() { List().removeOne(m_self); }
    TLivePickers(const TLivePickers&) = delete;
    TLivePickers& operator=(const TLivePickers&) = delete;

    // Calls pass(other) for every other live picker with this GlobalName. Only the picker the
    // choice was made in passes it on, so two pickers never pass a choice to and fro.
    template <typename F>
    void PassToGlobalName(const QString& globalName, F pass)
    {
        static bool passing = false;
        if (globalName.isEmpty() || passing)
            return;
        const QScopedValueRollback guard(passing, true);
        const QList<T*> pickers = List();
        for (T* other : pickers) {
            if (other != m_self && List().contains(other) && other->GlobalName() == globalName)
                pass(other);
        }
    }

private:
    static QList<T*>& List()
    {
        static QList<T*> list;
        return list;
    }

    T* m_self;
};
