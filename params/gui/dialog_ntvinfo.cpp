#include "params/gui/dialog_ntvinfo.h"
