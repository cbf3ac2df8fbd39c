// The driver mode's input: script events turned into the same messages a window would send.
#include "app/DriverScript.h"
#include "app/WidgetTreeDump.h"
#include "app/ZintraAppBase.h"

#include "platform/KeyCodes.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <cstdlib>

namespace zintra {

using platform::MessageKind;
using platform::WindowMessage;

namespace {

// The sign gives the side and the size gives the clicks: left is 1, a left double click 2, right
// -1, a right double click -2. Any other name gives 0.
int ButtonCode(const std::string& name, bool doubleClick) {
    int clicks = doubleClick ? 2 : 1;
    if (name == "left") {
        return clicks;
    }
    return name == "right" ? -clicks : 0;
}

int Number(const std::string& word) {
    return std::atoi(word.c_str());
}

} // namespace

// Paths in a driver script are relative to the folder the program was started in.
std::string ZintraAppBase::LaunchPath(const std::string& path) const {
    return path.empty() || path[0] == '/' ? path : launchFolder_ + path;
}

// A left click in the middle of the widget named or labelled by the rest of the line, sent as
// the three messages a player's pointer would send.
void ZintraAppBase::ClickWidget(const DriverEvent& event) {
    float x = 0;
    float y = 0;
    // A miss is printed with its script line and sends nothing; the run goes on with the next
    // event.
    if (!FindWidgetToClick(*widgetManager_, event.rest, x, y)) {
        std::fprintf(stderr, "driver: line %d: no visible, enabled widget '%s' to click\n", event.line,
                     event.rest.c_str());
        return;
    }
    WindowMessage message;
    message.x = static_cast<int>(x);
    message.y = static_cast<int>(y);
    // The move comes first so that the pointer is over the widget before the button goes down. All
    // three share one message and thus the same point.
    for (MessageKind kind : {MessageKind::MouseMove, MessageKind::ButtonDown, MessageKind::ButtonUp}) {
        message.kind = kind;
        message.code = kind == MessageKind::MouseMove ? 0 : ButtonCode("left", false);
        HandleMouseMessage(message);
    }
}

// DriverStep calls this before its update, and counters_.updates holds the updates already done:
// an event of tick 5 runs after the fifth update and before the sixth. Events taken together all
// run, even those after a quit in the same tick.
void ZintraAppBase::RunDriverEvents() {
    if (driver_ == nullptr) {
        return;
    }
    for (const DriverEvent& event : driver_->TakeDue(counters_.updates)) {
        WindowMessage message;
        const std::string& command = event.command;
        if (command == "move" || command == "press" || command == "release" || command == "dblclick") {
            bool isMove = command == "move";
            message.kind = isMove ? MessageKind::MouseMove
                                  : (command == "release" ? MessageKind::ButtonUp : MessageKind::ButtonDown);
            // The arguments are indexed without a check because DriverScript::Parse has already
            // refused lines with a wrong count. A move has only X and Y; the other commands put
            // the button first, which shifts the coordinates by one.
            message.code = isMove ? 0 : ButtonCode(event.args[0], command == "dblclick");
            message.x = Number(event.args[isMove ? 0 : 1]);
            message.y = Number(event.args[isMove ? 1 : 2]);
            HandleMouseMessage(message);
        } else if (command == "wheel") {
            message.kind = MessageKind::Wheel;
            // For example, "wheel -2" becomes a delta of -240.
            message.delta = Number(event.args[0]) * 120; // the script counts notches
            HandleMouseMessage(message);
        } else if (command == "keydown" || command == "keyup" || command == "key") {
            message.key = Number(event.args[0]);
            // The flag tells whether Alt is down. The key itself is compared too, since the widget
            // manager has not yet been told of an Alt press that this very event brings.
            message.flag = widgetManager_->IsKeyDown(platform::vk::kAlt) || message.key == platform::vk::kAlt;
            // "key" passes both tests, so it is a press and a release within the same tick.
            if (command != "keyup") {
                message.kind = MessageKind::KeyDown;
                HandleKeyDown(message);
            }
            if (command != "keydown") {
                widgetManager_->KeyReleased(message.key);
            }
        } else if (command == "char") {
            // The argument is the character's number, so "char 65" types an A.
            widgetManager_->CharTyped(static_cast<char>(Number(event.args[0])));
        } else if (command == "type") {
            // Taken from the rest of the line, not from the split words, so that the spaces
            // between them are typed too. It goes byte by byte: a character of several UTF-8 bytes
            // arrives as several calls.
            for (char c : event.rest) {
                widgetManager_->CharTyped(c);
            }
        } else if (command == "click") {
            ClickWidget(event);
        } else if (command == "tree") {
            if (!WriteWidgetTree(*widgetManager_, LaunchPath(event.rest))) {
                std::fprintf(stderr, "driver: line %d: cannot write '%s'\n", event.line, event.rest.c_str());
            }
        } else if (command == "screenshot") {
            if (!SaveScreenshot(LaunchPath(event.rest))) {
                std::fprintf(stderr, "driver: line %d: cannot write screenshot '%s'\n", event.line,
                             event.rest.c_str());
            }
        } else if (command == "quit") {
            Shutdown();
        }
    }
}

} // namespace zintra
