#pragma once
#include <list>

// Objects deleted at shutdown; no operation of the game adds to it.
class CShutdownLists {
 public:
  // Something the lists can own and delete.
  class IOwned {
   public:
    virtual ~IOwned() = default;
  };

  static CShutdownLists& getSingleton();

  CShutdownLists() = default;
  ~CShutdownLists();
  CShutdownLists(const CShutdownLists&) = delete;
  CShutdownLists& operator=(const CShutdownLists&) = delete;

  // Deletes every object of both lists, then empties them.
  void clear();

  std::list<IOwned*> first;
  std::list<IOwned*> second;
};
