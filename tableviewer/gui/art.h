#pragma once
// tablora's own pictures, drawn in code: the program icon "IDI_ICON1" and
// the button pictures the stock art does not have.
#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>

namespace quarn::tablora {

enum class Picture { kAddRecord, kAddField, kSort, kSortReverse, kFitView, kAnalyse };

// "IDI_ICON1": a small coloured table, in the common icon sizes.
wxIconBundle ProgramIcons();
wxBitmap ProgramPicture(int size);

// A button picture of `size` pixels.
wxBitmap ButtonPicture(Picture which, int size);

// A stock picture, or `fallback` when the theme has none.
wxBitmap StockOr(const wxArtID& id, Picture fallback, int size);

}  // namespace quarn::tablora
