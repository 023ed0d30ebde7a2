#pragma once

class QWidget;
class TAppConfig;
class TLookupCache;
class TFormConfigGeneral;
class TFormGettingStarted;

// The two settings commands of the main window. Each opens its dialog
// modally over the owner and changes the settings in memory only after OK;
// they reach the file when the program ends. Both may run during a search:
// the settings take a lock in every accessor, and workers read the proxy
// once, when the search starts.

// "全般設定(&C)".
void ActionConfigGeneralExecute(QWidget* owner, TAppConfig& config, TLookupCache* cache = nullptr);

// Copies a general settings dialog that was closed with OK into the
// settings: every text without line breaks, the keys (Calil's too) also
// without surrounding blanks, the proxy texts otherwise exactly as typed, a
// port that is no number as 8080, the book-data source and whether other
// editions are looked for.
void ApplyConfigGeneral(const TFormConfigGeneral& form, TAppConfig& config);

// "図書館選択(&L)". True after OK, even when nothing changed: the results
// grid then rebuilds its library columns.
bool ActionConfigLibraryExecute(QWidget* owner, TAppConfig& config);

// 「はじめに」 (ヘルプ menu, and by itself on the first start). True after
// OK: the book columns and the library columns follow what was chosen.
bool ActionHelpGettingStartedExecute(QWidget* owner, TAppConfig& config);

// Copies a 「はじめに」 dialog closed with OK into the settings: the
// book-data source, the bookseller's keys when they were chosen (left as
// they were otherwise), Calil's key, and the checked libraries. Keys are
// stored without line breaks and surrounding blanks.
void ApplyGettingStarted(TFormGettingStarted& form, TAppConfig& config);
