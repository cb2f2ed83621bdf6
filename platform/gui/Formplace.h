// A window's place in a desktop file section: its window state and top-left
// corner ("WindowState", "Left", "Top"), and for the bounds its width and
// height too. A key the section lacks leaves the window's own value.
#pragma once

#include <string_view>

class TRegIniFile;

namespace qm::gui {

class Form;

void SaveFormPlace(const Form& form, TRegIniFile& file, std::string_view section);
void LoadFormPlace(Form& form, const TRegIniFile& file, std::string_view section);
void SaveFormBounds(const Form& form, TRegIniFile& file, std::string_view section);
void LoadFormBounds(Form& form, const TRegIniFile& file, std::string_view section);

} // namespace qm::gui
