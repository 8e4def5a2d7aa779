// GUI names shared by the menus and dialogs: the events the windows fire on themselves and the
// window types of the scheme. Built during static initialisation (singletons.cpp).
#pragma once
#include <CEGUI/String.h>

// These are defined in another file during static initialisation; reading one from another file's
// static initialiser may see an unconstructed string, because construction order across files is
// unspecified.
extern const CEGUI::String EVENT_ON_OK;
extern const CEGUI::String EVENT_ON_CANCEL;
extern const CEGUI::String EVENT_ON_CLOSING;
extern const CEGUI::String EVENT_PLAY_GAME;
extern const CEGUI::String EVENT_OPTIONS;
extern const CEGUI::String EVENT_HIGH_SCORES;
extern const CEGUI::String EVENT_RULES;
extern const CEGUI::String EVENT_QUIT;
extern const CEGUI::String EVENT_CHANGE_PROFILE;
extern const CEGUI::String EVENT_ON_YES;
extern const CEGUI::String EVENT_ON_NO;
extern const CEGUI::String EVENT_NEW_GAME;
extern const CEGUI::String EVENT_CONTINUE_GAME;
extern const CEGUI::String EVENT_MAIN_MENU;

// Window type names handed to the window manager's createWindow; the top-score window casts what
// WINDOW_MULTI_COLUMN_LIST creates to a multi-column list, so the scheme's type behind that name
// must be one.
extern const CEGUI::String WINDOW_TEXT_BOX;
extern const CEGUI::String WINDOW_FRAME_WINDOW;
extern const CEGUI::String WINDOW_STATIC_TEXT;
extern const CEGUI::String WINDOW_CENTERED_TEXT;
extern const CEGUI::String WINDOW_DOUBLE_TEXT;
extern const CEGUI::String WINDOW_LEFT_ALIGNED_TEXT;
extern const CEGUI::String WINDOW_RIGHT_ALIGNED_TEXT;
extern const CEGUI::String WINDOW_HORIZONTAL_SCROLLBAR;
extern const CEGUI::String WINDOW_CHECKBOX;
extern const CEGUI::String WINDOW_MULTI_COLUMN_LIST;
extern const CEGUI::String WINDOW_BUTTON;
extern const CEGUI::String WINDOW_MAIN_MENU_BUTTON;
extern const CEGUI::String WINDOW_TOOLTIP_TEXT;
extern const CEGUI::String WINDOW_STATIC_IMAGE;
extern const CEGUI::String WINDOW_DEFAULT;
extern const CEGUI::String WINDOW_RADIO_BUTTON;
extern const CEGUI::String WINDOW_SIMPLE_LABEL;
extern const CEGUI::String WINDOW_SLIDER;
extern const CEGUI::String WINDOW_DIALOG_BUTTON;
