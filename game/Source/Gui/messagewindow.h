// The panel's level-end message: a text on "message_bg.png" with an OK button. Showing it starts
// the losing music.
#pragma once

class CSprite;
namespace CEGUI {
class Window;
}

class CMessageWindow {
 public:
  CMessageWindow();
  ~CMessageWindow();
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;

  // Text 59 when no life is left, else text 58; "Muz Losser.ogg" starts at the player's music
  // volume.
  void show(bool noLivesLeft);
  void hide();
  bool isShown() const { return m_shown; }
  // The picture, while shown.
  void render();

  CEGUI::Window* getRoot() const { return m_pRoot; }
  CEGUI::Window* getText() const { return m_pText; }
  CEGUI::Window* getOkButton() const { return m_pOk; }

 private:
  CEGUI::Window* m_pRoot;
  CEGUI::Window* m_pText;
  CEGUI::Window* m_pOk;
  bool m_shown = false;
  CSprite* m_pPicture;
};
