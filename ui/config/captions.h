// The captions of the settings dialog and its two small dialogs as named constants:
// cfgtxt::FUseCueMacro and so on, one for each line of captions.def.
#pragma once

#include <QString>

namespace cfgtxt {

#define CFG_TXT(id, text) inline const QString id = QStringLiteral(text);
#include "ui/config/captions.def"
#undef CFG_TXT

} // namespace cfgtxt
