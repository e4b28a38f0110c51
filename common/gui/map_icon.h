#pragma once
// The map icon every dialog of the main program carries.
#include <wx/icon.h>

namespace quarn {

const wxIcon& MapIcon();

// Background of a text field that can (white) or cannot (light grey) be edited.
wxColour FieldBackground(bool editable);

}  // namespace quarn
