#pragma once

#include <string>

namespace zintra {

class EditWidget;

// Hears and filters a text field. The allow operations are asked before a key is processed, a
// character is inserted and a changed text is kept; each allows everything by default. A refused
// text undoes the whole key's effect.
class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void EditTextEntered(int id, const std::string& text) {}
    virtual bool AllowKey(int id, int key) { return true; }
    virtual bool AllowCharacter(int id, unsigned char character) { return true; }
    virtual bool AllowText(int id, const std::string& newText) { return true; }
    virtual void EditFocusGained(EditWidget* edit) {}
    virtual void EditFocusLost(EditWidget* edit) {}
};

} // namespace zintra
