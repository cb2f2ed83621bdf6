/*
 * Writes a form's window state and corner, and for the bounds its size too, to one section of an
 * ini file and reads them back. The loaders pass the form's present values as defaults and apply
 * the window state last.
 */
#include "platform/gui/Formplace.h"

#include "base/registry/Reginifile.h"
#include "platform/gui/Form.h"

namespace qm::gui {

namespace {

void LoadCorner(Form& form, const TRegIniFile& file, std::string_view section)
{
    form.SetLeft(file.ReadInteger(section, "Left", form.Left()));
    form.SetTop(file.ReadInteger(section, "Top", form.Top()));
}

void LoadState(Form& form, const TRegIniFile& file, std::string_view section)
{
    form.SetWindowState(file.ReadInteger(section, "WindowState", form.WindowState()));
}

} // namespace

void SaveFormPlace(const Form& form, TRegIniFile& file, std::string_view section)
{
    file.WriteInteger(section, "WindowState", form.WindowState());
    file.WriteInteger(section, "Left", form.Left());
    file.WriteInteger(section, "Top", form.Top());
}

void LoadFormPlace(Form& form, const TRegIniFile& file, std::string_view section)
{
    LoadCorner(form, file, section);
    LoadState(form, file, section);
}

void SaveFormBounds(const Form& form, TRegIniFile& file, std::string_view section)
{
    // Writes the same keys as a plain place and adds the size, so LoadFormPlace can read this
    // section as well.
    SaveFormPlace(form, file, section);
    file.WriteInteger(section, "Width", form.Width());
    file.WriteInteger(section, "Height", form.Height());
}

void LoadFormBounds(Form& form, const TRegIniFile& file, std::string_view section)
{
    LoadCorner(form, file, section);
    form.SetWidth(file.ReadInteger(section, "Width", form.Width()));
    form.SetHeight(file.ReadInteger(section, "Height", form.Height()));
    // Comes after the size, so that the corner and size are set while the form still has its
    // earlier state.
    LoadState(form, file, section);
}

} // namespace qm::gui
