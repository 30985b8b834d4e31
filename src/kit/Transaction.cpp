// SPDX-License-Identifier: Apache-2.0
#include "kit/Transaction.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>

namespace kit {

namespace {

// Keeps one process-wide record of the two settings. Each setter stores its value, then arms a
// one-time connection from the main thread dispatcher's aboutToBlock signal to flush(). flush()
// restores the defaults and clears endsWith, so the next setter arms again.
struct ImplicitTransaction {
    double animationDuration = Transaction::defaultAnimationDuration;
    bool disableActions = false;
    // The dispatcher whose next wait ends the transaction; null while no
    // setting has been made in this turn.
    QPointer<QAbstractEventDispatcher> endsWith;
    QMetaObject::Connection ending;
};

ImplicitTransaction& current()
{
    static ImplicitTransaction transaction;
    return transaction;
}

void endAtTheEndOfThisTurn()
{
    ImplicitTransaction& t = current();
    // Later setters in the same turn share the first one's connection. The QPointer turns null if
    // the dispatcher is destroyed, which lets a later setter arm on a new one.
    if (t.endsWith)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher =
        application ? QAbstractEventDispatcher::instance(application->thread()) : nullptr;
    if (!dispatcher)
        return;
    t.endsWith = dispatcher;
    t.ending = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                &Transaction::flush, Qt::SingleShotConnection);
}

} // namespace

double Transaction::animationDuration()
{
    return current().animationDuration;
}

void Transaction::setAnimationDuration(double seconds)
{
    current().animationDuration = seconds;
    endAtTheEndOfThisTurn();
}

bool Transaction::disableActions()
{
    return current().disableActions;
}

void Transaction::setDisableActions(bool disable)
{
    current().disableActions = disable;
    endAtTheEndOfThisTurn();
}

void Transaction::flush()
{
    ImplicitTransaction& t = current();
    // On an early call the connection is still armed; left in place, it would join the one the
    // next setter makes.
    QObject::disconnect(t.ending);
    t = ImplicitTransaction{};
}

} // namespace kit
