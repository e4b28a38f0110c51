#include <wx/menu.h>
