#pragma once
// Qt's own texts (file dialogs, standard buttons, edit menus) in the program's language.

// Loads Qt's zh_CN translations from Qt's translation folder and installs them in the
// application, and makes Chinese the default locale (the types of files, names of months).
// False when they are not installed (package qt6-translations-l10n); Qt then speaks English and
// nothing else changes.
bool InstallQtTranslations();
