#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// One entry of a popup menu. The id is the caller's own, not the menu's command id.
class Q4UTIL_API PopupMenuData
{
public:
    // A selected entry has a check mark.
    PopupMenuData(int id, const CVString& text, bool selected, bool enabled)
        : m_nId(id), m_csText(text), m_bEnabled(enabled), m_bSelected(selected)
    {
    }

    // A separator, whatever the argument says.
    explicit PopupMenuData(bool /*unused*/) : m_bSeparator(true) {}

    // -1 for a separator.
    int getID() const { return m_nId; }
    CVString getDisplayString() const { return m_csText; }
    bool isEnabled() const { return m_bEnabled; }
    bool isSelected() const { return m_bSelected; }
    bool isSeparator() const { return m_bSeparator; }
    void setIsEnabled(bool enabled) { m_bEnabled = enabled; }
    void setIsSelected(bool selected) { m_bSelected = selected; }

private:
    // Lends the text's very characters to screen readers.
    friend class PopupMenuItem;

    int m_nId = -1;
    CVString m_csText;
    bool m_bEnabled = false;
    bool m_bSelected = false;
    bool m_bSeparator = false;
};
