// A shared GUI piece that needs a handler dialog.
#include "formats/gui/dialog_dbf.h"
