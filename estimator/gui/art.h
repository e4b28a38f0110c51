#pragma once
// quarn-7's pictures, drawn in code: the program icon ("IDI_ICON1", a
// triangle of survey points) and the tool-bar button pictures.
#include <wx/bitmap.h>
#include <wx/icon.h>

namespace quarn::estimator {

wxBitmap SurveyTriangleBitmap(int size);
wxIcon Icon1();  // "IDI_ICON1"

enum class ButtonPicture { SaveResult, AddRow, DeleteRow, Reset, Start };
// A stock picture of the desktop theme where it has one, else our own.
wxBitmap ButtonBitmap(ButtonPicture picture);

}  // namespace quarn::estimator
