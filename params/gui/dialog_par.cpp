#include "params/gui/dialog_par.h"
