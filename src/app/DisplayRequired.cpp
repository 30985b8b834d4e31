// SPDX-License-Identifier: Apache-2.0
#include "app/DisplayRequired.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Takes over Qt's message handler on construction and queues what arrives in one process-wide
// list. A fatal message prints the notice and ends the process; otherwise opened() puts the
// earlier handler back and replays the queue in order.
struct HeldMessage {
    QtMsgType type;
    // Copies, since the context's pointers need not outlive the handler call.
    QByteArray file, function, category;
    int line;
    QString text;
};

std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> messages;
    return messages;
}

// Only the QApplication's construction runs meanwhile, on this thread.
void holdOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs(DisplayRequired::notice, stderr);
        std::fflush(stderr);
        // Not exit(): Qt is half made, and nothing of ours needs tearing down.
        std::_Exit(DisplayRequired::exitStatus);
    }
    heldMessages().push_back(
        {type, context.file, context.function, context.category, context.line, text});
}

} // namespace

DisplayRequired::DisplayRequired()
    : previous_(qInstallMessageHandler(holdOrRefuse))
{
}

DisplayRequired::~DisplayRequired()
{
    opened();
}

void DisplayRequired::opened()
{
    // The destructor calls this too, so a second call must do nothing.
    if (!holding_)
        return;
    holding_ = false;
    // Restored before the replay: holdOrRefuse would otherwise append to the list while the loop
    // walks it.
    qInstallMessageHandler(previous_);
    for (const HeldMessage& held : heldMessages()) {
        const QMessageLogContext context(held.file.constData(), held.line,
                                         held.function.constData(), held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages().clear();
}
