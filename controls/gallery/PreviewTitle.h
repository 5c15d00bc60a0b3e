// The title of a previewed form: its caption and, bounded, what the preview left out.
#pragma once

#include "System.h"

#include <vector>

// The caption, followed by the handlers the preview left unbound and the resources it
// lacks: "Price  [handlers not bound: CalcClick; resources missing: MAINICON]". Each list
// shows its first names, each name cut short when long, and "and N more", so a file that
// names thousands adds at most kMaxPreviewListLength characters.
UnicodeString PreviewTitle(const UnicodeString& caption, const std::vector<UnicodeString>& handlers,
                           const std::vector<UnicodeString>& resources);

constexpr int kMaxPreviewListLength = 1000;
