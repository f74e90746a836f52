#pragma once
// The dialog's side of the test seam declared in plFileDialog.h.
#include "browser/plFileDialog.h"

#include <optional>

std::optional<TBrowseAnswer> TakeBrowseAnswer();
