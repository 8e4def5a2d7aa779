// The profile chooser and the new-profile and rename dialogs over the player store.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "basewindow.h"
#include "listitem.h"

class CMessageBox;
class CProfile;
class CProfileList;
class CSettingsManager;

// The player store's profile list, or null while the program holds no store.
CProfileList* currentProfileList();

// A name box of at most 8 characters, its text stored as code page 1251.
class CNameDialog : public CBaseDialogWindow {
 public:
  ~CNameDialog() override;
  std::string getName() const;
  CEGUI::Editbox* getNameBox() const { return nameBox; }
  CMessageBox* getMessageBox() const { return messageBox; }

 protected:
  // The base dialog, the name box and its message box in mode 2.
  void createNameDialog(const CEGUI::UVector2& boxPosition, const CEGUI::USize& boxSize);
  // Empty or taken: the message (texts 27, 28) shows and the answer is false.
  bool checkName();

  CEGUI::Editbox* nameBox = nullptr;
  CMessageBox* messageBox = nullptr;
};

class CCreateUserWindow : public CNameDialog {
 public:
  void create() override;
  bool validate() override;
  void setCancelEnabled(bool enabled);
};

class CRenameUserWindow : public CNameDialog {
 public:
  void create() override;
  // Checks the name, then renames the remembered profile and saves.
  bool validate() override;
  void setProfile(CProfile* target);
  CProfile* getProfile() const { return profile; }

 private:
  CProfile* profile = nullptr;
};

class CWhoAreYouWindow : public CBaseDialogWindow {
 public:
  ~CWhoAreYouWindow() override;

  void create() override;
  // Refills the list and sets the buttons, then shows.
  void show() override;
  // Only with a profile selected: it becomes current, the store is saved, then the base Ok.
  bool onOk(const CEGUI::EventArgs& args) override;
  // Nothing while Cancel is disabled.
  bool onCancel(const CEGUI::EventArgs& args) override;

  void fillList();
  void updateButtons();
  bool onSelectionChanged(const CEGUI::EventArgs& args);
  bool onProfileCreated(const CEGUI::EventArgs& args);
  bool onRename(const CEGUI::EventArgs& args);
  bool onProfileRenamed(const CEGUI::EventArgs& args);
  bool onDelete(const CEGUI::EventArgs& args);
  bool onDeleteConfirmed(const CEGUI::EventArgs& args);

  CEGUI::Listbox* getList() const { return list; }
  CEGUI::Window* getRenameButton() const { return renameButton; }
  CEGUI::Window* getDeleteButton() const { return deleteButton; }
  // The dialogs opened from here, oldest first.
  const std::vector<std::unique_ptr<CBaseDialogWindow>>& getOpened() const { return opened; }

 private:
  ListItem<CProfile>* addProfileItem(CProfile* profile);
  CProfile* selectedProfile() const;
  template <typename T>
  T* open();

  CEGUI::Listbox* list = nullptr;
  CEGUI::Window* renameButton = nullptr;
  CEGUI::Window* deleteButton = nullptr;
  std::vector<std::unique_ptr<CBaseDialogWindow>> opened;
};
