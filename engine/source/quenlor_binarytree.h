// Static binary space partition of a fixed world box, holding the world boxes of items (mesh
// nodes) and classifying them against a set of planes.
//
// Level k holds 2^k cells; cell i has the children 2i (lower half) and 2i + 1 (upper half)
// in level k + 1, split at its centre across its longest extent (ties x, then y, then z).
// An item sits in the deepest cell that holds its box whole; a box that fits no child, or
// lies outside the world box, stays in the root cell.
//
// States: 1 inside, 0 partly inside, -1 outside. Entries start inside and keep the result of
// the last Query.
//
// Handles: Insert hands out a handle that the caller owns until Remove. The tree may die
// first: it then detaches its live handles, and a detached handle is harmless: any tree's
// Remove only deletes it, Move ignores it, GetState answers 1, and deleting it directly is
// also allowed (the destructor removes a live handle's entry).
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "quenlor_assert.h"
#include "quenlor_math.h"

namespace Quenlor {

template <class T>
class CBinaryTree {
  struct CEntry;
  typedef std::list<CEntry> CEntryList;

 public:
  class CHandle {
   public:
    // Removes the entry from its tree when the tree still exists.
    ~CHandle() {
      if (m_pTree) m_pTree->CellAt(m_nLevel, m_nIndex).entries.erase(m_Entry);
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;

    // The tree holding the entry; null once that tree has been deleted.
    CBinaryTree* GetTree() const { return m_pTree; }
    unsigned GetLevel() const { return m_nLevel; }
    unsigned GetIndex() const { return m_nIndex; }
    const CBox& GetBox() const { return m_Box; }

   private:
    friend class CBinaryTree;
    CHandle(CBinaryTree* pTree, unsigned nLevel, unsigned nIndex, const CBox& box,
            typename CEntryList::iterator entry)
        : m_pTree(pTree), m_nLevel(nLevel), m_nIndex(nIndex), m_Box(box), m_Entry(entry) {}

    CBinaryTree* m_pTree;
    unsigned m_nLevel;
    unsigned m_nIndex;
    CBox m_Box;
    typename CEntryList::iterator m_Entry;
  };

  // A world box and a minimum cell volume: cells are split while cell 0 of the deepest level
  // is larger than the minimum volume, down to at most MAX_LEVELS levels.
  static constexpr unsigned MAX_LEVELS = 16;

  CBinaryTree(const CBox& worldBox, float fMinVolume) {
    m_Levels.push_back(std::vector<CCell>(1));
    m_Levels[0][0].box = worldBox;
    while (m_Levels.size() < MAX_LEVELS && m_Levels.back()[0].box.Volume() > fMinVolume) {
      const std::vector<CCell>& parents = m_Levels.back();
      std::vector<CCell> cells(parents.size() * 2);
      for (size_t i = 0; i < parents.size(); ++i) Split(parents[i].box, cells[2 * i].box, cells[2 * i + 1].box);
      m_Levels.push_back(std::move(cells));
    }
  }

  virtual ~CBinaryTree() {
    for (std::vector<CCell>& level : m_Levels)
      for (CCell& cell : level)
        for (CEntry& entry : cell.entries) entry.pHandle->m_pTree = nullptr;
  }

  CBinaryTree(const CBinaryTree&) = delete;
  CBinaryTree& operator=(const CBinaryTree&) = delete;

  virtual CHandle* Insert(const T& item, const CBox& box) {
    unsigned nLevel = 0, nIndex = 0;
    Descend(box, nLevel, nIndex);
    CEntryList& entries = CellAt(nLevel, nIndex).entries;
    entries.push_back(CEntry{item, box, 1, nullptr});
    CHandle* pHandle = new CHandle(this, nLevel, nIndex, box, std::prev(entries.end()));
    entries.back().pHandle = pHandle;
    return pHandle;
  }

  // Removes the entry and deletes the handle.
  virtual void Remove(CHandle* pHandle) {
    if (!pHandle) return;
    QUENLOR_ASSERT(pHandle->m_pTree == this || pHandle->m_pTree == nullptr);
    delete pHandle;
  }

  // Gives the entry a new box and moves it to the cell that now holds it.
  virtual void Move(CHandle* pHandle, const CBox& box) {
    if (!pHandle || !pHandle->m_pTree) return;
    QUENLOR_ASSERT(pHandle->m_pTree == this);
    pHandle->m_Entry->box = box;
    pHandle->m_Box = box;

    unsigned nLevel = pHandle->m_nLevel, nIndex = pHandle->m_nIndex;
    while (nLevel > 0 && !box.IsInside(CellAt(nLevel, nIndex).box)) {
      --nLevel;
      nIndex /= 2;
    }
    Descend(box, nLevel, nIndex);
    if (nLevel == pHandle->m_nLevel && nIndex == pHandle->m_nIndex) return;

    CEntryList& from = CellAt(pHandle->m_nLevel, pHandle->m_nIndex).entries;
    CEntryList& to = CellAt(nLevel, nIndex).entries;
    to.splice(to.end(), from, pHandle->m_Entry);  // the entry, and so the iterator, carries over
    pHandle->m_nLevel = nLevel;
    pHandle->m_nIndex = nIndex;
  }

  // Stamps every cell and entry with its state against the planes (normals pointing inwards).
  // Cells below a wholly inside or wholly outside cell take its state unclassified.
  virtual void Query(const CPlane* pPlanes, int nCount) {
    for (size_t nLevel = 0; nLevel < m_Levels.size(); ++nLevel) {
      std::vector<CCell>& cells = m_Levels[nLevel];
      for (size_t i = 0; i < cells.size(); ++i) {
        CCell& cell = cells[i];
        int nParentState = nLevel > 0 ? m_Levels[nLevel - 1][i / 2].nState : 0;
        cell.nState = nParentState != 0 ? nParentState : cell.box.ClassifyPlanes(pPlanes, nCount);
        for (CEntry& entry : cell.entries)
          entry.nState = cell.nState != 0 ? cell.nState : entry.box.ClassifyPlanes(pPlanes, nCount);
      }
    }
  }

  virtual int GetState(const CHandle* pHandle) const {
    if (!pHandle || !pHandle->m_pTree) return 1;
    QUENLOR_ASSERT(pHandle->m_pTree == this);
    return pHandle->m_Entry->nState;
  }

  unsigned GetLevelCount() const { return static_cast<unsigned>(m_Levels.size()); }
  const CBox& GetCellBox(unsigned nLevel, unsigned nIndex) const { return m_Levels.at(nLevel).at(nIndex).box; }
  int GetCellState(unsigned nLevel, unsigned nIndex) const { return m_Levels.at(nLevel).at(nIndex).nState; }

 private:
  struct CEntry {
    T item;
    CBox box;
    int nState;
    CHandle* pHandle;  // the one handle naming this entry
  };

  struct CCell {
    CBox box;
    int nState = 1;
    CEntryList entries;
  };

  CCell& CellAt(unsigned nLevel, unsigned nIndex) { return m_Levels[nLevel][nIndex]; }

  static void Split(const CBox& box, CBox& lower, CBox& upper) {
    CVector3 size = box.max - box.min;
    lower = box;
    upper = box;
    if (size.x >= size.y && size.x >= size.z) {
      lower.max.x = upper.min.x = (box.min.x + box.max.x) / 2;
    } else if (size.y >= size.z) {
      lower.max.y = upper.min.y = (box.min.y + box.max.y) / 2;
    } else {
      lower.max.z = upper.min.z = (box.min.z + box.max.z) / 2;
    }
  }

  // From the cell (nLevel, nIndex) down through the children that hold the box whole.
  void Descend(const CBox& box, unsigned& nLevel, unsigned& nIndex) const {
    while (nLevel + 1 < m_Levels.size()) {
      const std::vector<CCell>& children = m_Levels[nLevel + 1];
      if (box.IsInside(children[2 * nIndex].box)) {
        nIndex = 2 * nIndex;
      } else if (box.IsInside(children[2 * nIndex + 1].box)) {
        nIndex = 2 * nIndex + 1;
      } else {
        break;
      }
      ++nLevel;
    }
  }

  std::vector<std::vector<CCell>> m_Levels;
};

}  // namespace Quenlor
