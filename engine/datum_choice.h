#pragma once
// The datum parameter dialog's model over the settings record: what it is
// opened with and how an accepted result is stored. The window's dialog and
// the batch program's choice by EPSG codes go through the same model.
#include <string>

#include "engine/settings.h"
#include "params/dialog_par_model.h"

namespace quarn {

// The dialog's input from the settings and the database folder.
DatumDialogInput DatumDialogInputFrom(const TransformationSettings& settings,
                                      const std::string& databaseFolder);
// Stores an accepted result: lists, selections and the connect flag.
void ApplyDatumDialogResult(const DatumDialogResult& result, TransformationSettings& settings);

}  // namespace quarn
