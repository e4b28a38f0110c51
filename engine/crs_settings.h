#pragma once
// Transformation settings from two coordinate systems named by EPSG code or
// name, and optionally the datum shift between them: the settings the window
// makes when the user picks the same sets, ellipsoids and shift.
#include <string>

#include "engine/settings.h"
#include "params/crs_catalog.h"

namespace quarn {

struct SystemChoice {
  std::string from, to;  // "EPSG:CODE" or a system's exact name
  std::string via;       // empty, "EPSG:CODE" or a shift's name, or an NTv2 grid path
};

// The system a text names. False, with `error`, for an unknown code or name,
// and for a name several systems share unless one of them is geographic.
bool FindSystem(const CrsCatalog& catalog, const std::string& text, const CatalogSystem*& found,
                std::string& error);

// Builds `settings` from the databases of `folder`. Without a shift named:
// the same datum needs none; otherwise the shipped shift between the two
// datums, the most accurate when several, in either direction (a reversed
// seven-parameter shift becomes a typed-in entry holding its inverse). False,
// with `error`, when a system or the shift cannot be found or used; `note`
// says which shift was taken and why.
bool BuildSettingsFromSystems(const std::string& folder, const SystemChoice& choice,
                              TransformationSettings& settings, const MessageSink& log,
                              std::string& note, std::string& error);

// The most accurate shift between two datums in either direction (unknown
// accuracy counts as the worst); the forward direction, then table order,
// break ties. Null when none connects them.
const CatalogShift* MostAccurateShift(const CrsCatalog& catalog, int fromDatum, int toDatum);

// The inverse of a small-angle seven-parameter entry in the same form:
// rotations negated, scale 1/m and translations -(1/m) R^T t, so that the
// two applied one after the other give back every point (to the small-angle
// model's own precision), not only to first order.
DatumShift InverseHelmertEntry(const DatumShift& entry);

}  // namespace quarn
