/*
 * Builds the profile chooser and its two name dialogs over the settings store's profile list. The
 * chooser's list starts with one row that carries no profile, followed by one row per stored
 * profile. Selecting that first row opens a new-profile dialog, while Rename and Delete open a
 * rename dialog or a yes/no message box. Each child dialog is made through open(), which keeps it
 * owned by the chooser, and reports back through EVENT_ON_OK or EVENT_ON_YES to a handler that
 * updates the list and saves the store.
 */
#include "profiledialogs.h"

#include "Business/settings.h"
#include "Services/guistrings.h"
#include "Services/services.h"
#include "Services/xmllocale.h"
#include "messagebox.h"
#include "quenlor_cegui.h"

namespace {
// Does nothing while the program holds no store, so callers need not check for one.
void saveStore() {
  if (CSettingsManager* store = CSettingsManager::getSingleton().get()) store->saveSettings();
}
}  // namespace

CProfileList* currentProfileList() {
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  return store ? store->getProfileList() : nullptr;
}

// ---------------------------------------------------------------- name dialogs

CNameDialog::~CNameDialog() { delete messageBox; }

// The base create() must run first: the name box is added to root, and the derived create()
// methods move okButton and cancelButton right after this call.
void CNameDialog::createNameDialog(const CEGUI::UVector2& boxPosition, const CEGUI::USize& boxSize) {
  CBaseDialogWindow::create();
  nameBox = static_cast<CEGUI::Editbox*>(CEGUI::WindowManager::getSingleton().createWindow(WINDOW_TEXT_BOX, makeWindowName()));
  nameBox->setPosition(boxPosition);
  nameBox->setSize(boxSize);
  nameBox->setFont("Stylo");
  // With parsing off, a typed name is kept as plain text rather than read as CEGUI formatting
  // markup.
  nameBox->setTextParsingEnabled(false);
  nameBox->setMaxTextLength(8);
  root->addChild(nameBox);
  // Activating the box at once lets the player type without clicking into it first.
  nameBox->activate();
  // Typing goes on in the box whenever the dialog comes back (after its message, say).
  root->subscribeEvent(CEGUI::Window::EventActivated, [this](const CEGUI::EventArgs&) {
    if (!nameBox->isActive()) nameBox->activate();
    return true;
  });
  // Made once and reused for every refusal; the destructor deletes it.
  messageBox = new CMessageBox;
  messageBox->create();
  messageBox->setMode(CMessageBox::MODE_OK);
}

// The box holds Unicode; the store keeps code page 1251.
std::string CNameDialog::getName() const { return nameBox ? Quenlor::FromGuiString(nameBox->getText()) : std::string(); }

// The empty check comes first, so an empty name never reaches findProfile; with no store only that
// check applies. For example, keeping a profile's current name in the rename dialog finds that
// same profile, so it is refused as taken.
bool CNameDialog::checkName() {
  const std::string name = getName();
  CProfileList* profiles = currentProfileList();
  int message = 0;
  if (name.empty())
    message = 27;
  else if (profiles && profiles->findProfile(name.c_str()))
    message = 28;
  if (!message) return true;
  messageBox->setText(CXMLLocale::getText(message));
  messageBox->show();
  return false;
}

void CCreateUserWindow::create() {
  createNameDialog(pixelPosition(301, 245), pixelSize(202, 44));
  okButton->setPosition(pixelPosition(282, 360));
  cancelButton->setPosition(pixelPosition(418, 360));
  setBackground("new_user_bg.dds", 275, 189);
}

bool CCreateUserWindow::validate() { return checkName(); }

// The null check lets this be called before create().
void CCreateUserWindow::setCancelEnabled(bool enabled) {
  if (cancelButton) cancelButton->setEnabled(enabled);
}

void CRenameUserWindow::create() {
  createNameDialog(pixelPosition(301, 247), pixelSize(202, 41));
  okButton->setPosition(pixelPosition(282, 360));
  cancelButton->setPosition(pixelPosition(419, 360));
  setBackground("rename_user_bg.dds", 275, 189);
}

// The rename happens here, after the name has passed, so onProfileRenamed only has to refresh the
// row text.
bool CRenameUserWindow::validate() {
  if (!checkName()) return false;
  CProfileList* profiles = currentProfileList();
  if (profiles && profile) {
    profiles->renameProfile(profile, getName().c_str());
    saveStore();
  }
  return true;
}

// The name box is filled only if create() already ran. The caret goes to the end of the old name
// so typing continues it.
void CRenameUserWindow::setProfile(CProfile* target) {
  profile = target;
  if (nameBox && profile) {
    nameBox->setText(Quenlor::ToGuiString(profile->getName()));
    nameBox->setCaretIndex(nameBox->getText().length());
  }
}

// ---------------------------------------------------------------- chooser

CWhoAreYouWindow::~CWhoAreYouWindow() = default;

// The dialog is stored before create() runs. Nothing in this class removes entries from opened, so
// every dialog opened here lives until the chooser is destroyed, and each action opens a fresh
// one.
template <typename T>
T* CWhoAreYouWindow::open() {
  auto dialog = std::make_unique<T>();
  T* raw = dialog.get();
  opened.push_back(std::move(dialog));
  raw->create();
  return raw;
}

void CWhoAreYouWindow::create() {
  CBaseDialogWindow::create();
  list = static_cast<CEGUI::Listbox*>(CEGUI::WindowManager::getSingleton().createWindow("Glimmerlook/Listbox", makeWindowName()));
  list->setPosition(pixelPosition(302, 240));
  list->setSize(pixelSize(202, 66));
  list->setFont("Domcasl");
  list->setMultiselectEnabled(false);
  root->addChild(list);
  renameButton = addImageButton(pixelPosition(283, 362), pixelSize(99, 46), "dm_Rename_normal", "dm_Rename_hover");
  deleteButton = addImageButton(pixelPosition(418, 362), pixelSize(99, 46), "dm_Delete_normal", "dm_Delete_hover");
  okButton->setPosition(pixelPosition(283, 449));
  cancelButton->setPosition(pixelPosition(418.6f, 449));
  // Filling before subscribing means the list changes made here cannot reach onSelectionChanged.
  fillList();
  list->subscribeEvent(CEGUI::Listbox::EventSelectionChanged,
                       CEGUI::Event::Subscriber(&CWhoAreYouWindow::onSelectionChanged, this));
  // A double click runs the same rule as the Ok button.
  list->subscribeEvent(CEGUI::Window::EventMouseDoubleClick, CEGUI::Event::Subscriber(&CWhoAreYouWindow::onOk, this));
  renameButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CWhoAreYouWindow::onRename, this));
  deleteButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CWhoAreYouWindow::onDelete, this));
  setBackground("who_are_you_bg.dds", 271, 189);
}

// The list is refilled on each show because profiles may have been added, renamed or deleted since
// the last one.
void CWhoAreYouWindow::show() {
  fillList();
  updateButtons();
  CBaseWindow::show();
}

void CWhoAreYouWindow::fillList() {
  list->resetList();
  // This first row carries a null profile, so selectedProfile() reads null for it and Ok, Rename
  // and Delete stay disabled while it is selected.
  list->addItem(new ListItem<CProfile>(Quenlor::ToGuiString(CXMLLocale::getText(25)), nullptr));
  if (CProfileList* profiles = currentProfileList())
    for (CProfile* profile : profiles->getList()) addProfileItem(profile);
}

ListItem<CProfile>* CWhoAreYouWindow::addProfileItem(CProfile* profile) {
  auto* item = new ListItem<CProfile>(Quenlor::ToGuiString(profile->getName()), profile);
  list->addItem(item);
  return item;
}

// Null both when nothing is selected and when the no-profile row is selected.
CProfile* CWhoAreYouWindow::selectedProfile() const {
  auto* item = static_cast<ListItem<CProfile>*>(list ? list->getFirstSelectedItem() : nullptr);
  return item ? item->value : nullptr;
}

void CWhoAreYouWindow::updateButtons() {
  const bool hasProfile = selectedProfile() != nullptr;
  okButton->setEnabled(hasProfile);
  renameButton->setEnabled(hasProfile);
  deleteButton->setEnabled(hasProfile);
  CProfileList* profiles = currentProfileList();
  // While no profile is current, Cancel is disabled and onCancel refuses, so the chooser can only
  // be left through Ok.
  cancelButton->setEnabled(profiles && profiles->getCurrentProfile());
}

bool CWhoAreYouWindow::onSelectionChanged(const CEGUI::EventArgs&) {
  updateButtons();
  CEGUI::ListboxItem* item = list->getFirstSelectedItem();
  // Selecting the no-profile row opens a new create dialog each time it is selected.
  if (item && !static_cast<ListItem<CProfile>*>(item)->value) {
    CCreateUserWindow* dialog = open<CCreateUserWindow>();
    dialog->subscribeEvent(EVENT_ON_OK, CEGUI::Event::Subscriber(&CWhoAreYouWindow::onProfileCreated, this));
    dialog->show();
  }
  return true;
}

bool CWhoAreYouWindow::onProfileCreated(const CEGUI::EventArgs& args) {
  // The event args carry the dialog that finished, and dynamic_cast rejects any other type.
  // Selecting the new row, with multiselect off, replaces the previous selection and fires
  // onSelectionChanged, which enables the buttons.
  auto* dialog = dynamic_cast<CNameDialog*>(static_cast<const CDialogEventArgs&>(args).dialog);
  CProfileList* profiles = currentProfileList();
  if (!dialog || !profiles) return true;
  CProfile* profile = profiles->addProfile(dialog->getName().c_str());
  ListItem<CProfile>* item = addProfileItem(profile);
  list->setItemSelectState(item, true);
  list->ensureItemIsVisible(item);
  saveStore();
  return true;
}

bool CWhoAreYouWindow::onRename(const CEGUI::EventArgs&) {
  CProfile* profile = selectedProfile();
  if (!profile) return true;
  playClick();
  CRenameUserWindow* dialog = open<CRenameUserWindow>();
  dialog->setProfile(profile);
  dialog->subscribeEvent(EVENT_ON_OK, CEGUI::Event::Subscriber(&CWhoAreYouWindow::onProfileRenamed, this));
  dialog->show();
  return true;
}

// The profile was already renamed in CRenameUserWindow::validate; this only redraws the row that
// is selected now.
bool CWhoAreYouWindow::onProfileRenamed(const CEGUI::EventArgs&) {
  auto* item = static_cast<ListItem<CProfile>*>(list->getFirstSelectedItem());
  if (item && item->value) {
    item->setText(Quenlor::ToGuiString(item->value->getName()));
    list->handleUpdatedItemData();
  }
  return true;
}

bool CWhoAreYouWindow::onDelete(const CEGUI::EventArgs&) {
  CProfile* profile = selectedProfile();
  if (!profile) return true;
  playClick();
  CMessageBox* box = open<CMessageBox>();
  // The question is text 26 followed by the profile's name and a question mark.
  box->setText(std::string(CXMLLocale::getText(26)) + profile->getName() + "?");
  box->setMode(CMessageBox::MODE_YES_NO);
  box->subscribeEvent(EVENT_ON_YES, CEGUI::Event::Subscriber(&CWhoAreYouWindow::onDeleteConfirmed, this));
  box->show();
  return true;
}

// The selection is read again here, at confirmation time. keepScoreOf reads the profile, so it
// runs before deleteProfile; the row is removed last and the buttons are updated for the new
// selection.
bool CWhoAreYouWindow::onDeleteConfirmed(const CEGUI::EventArgs&) {
  auto* item = static_cast<ListItem<CProfile>*>(list->getFirstSelectedItem());
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  if (!item || !item->value || !store) return true;
  CProfile* profile = item->value;
  store->getTopScores()->keepScoreOf(*profile);
  store->getProfileList()->deleteProfile(profile);
  store->saveSettings();
  list->removeItem(item);
  updateButtons();
  return true;
}

bool CWhoAreYouWindow::onOk(const CEGUI::EventArgs& args) {
  // The Ok button's own rule: only a profile can be chosen.
  CProfile* profile = selectedProfile();
  if (!profile) return true;
  if (CProfileList* profiles = currentProfileList()) profiles->setCurrentProfile(profile);
  saveStore();
  return CBaseDialogWindow::onOk(args);
}

bool CWhoAreYouWindow::onCancel(const CEGUI::EventArgs& args) {
  if (cancelButton->isDisabled()) return true;
  return CBaseDialogWindow::onCancel(args);
}
