// Dialogs may reach the engine, not the window.
#include <wx/dialog.h>
#include "app/my_frame.h"
#include "engine/settings.h"
