#include "params/gui/dialog_projection.h"
