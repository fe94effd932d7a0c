#pragma once

// Shared with the resource compiler, which knows only macros.

#define IDD_ACTIVITY_WITH_MESSAGE 173
#define IDD_ACTIVITY 174
#define IDD_ACTIVITY_WITH_MESSAGE_RTL 175
#define IDD_ACTIVITY_RTL 176

#define IDC_ACTIVITY_PROGRESS 1228
#define IDC_ACTIVITY_MESSAGE 1229
