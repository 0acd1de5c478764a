// Qt's own texts (the standard buttons, the file and folder choosers) in the program's language,
// Japanese, from the translations Qt installs (Debian's qt6-translations-l10n).
#pragma once

class QCoreApplication;

// Installs Qt's Japanese translation into app, whatever the user's locale: the program speaks
// Japanese, so its standard dialogs do too. False when the translation is not installed (Qt's
// texts then stay English).
bool LoadQtTranslation(QCoreApplication &app);
