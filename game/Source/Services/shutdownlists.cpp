/*
 * Keeps two lists of owned objects in one function-static instance, and deletes every object on
 * both lists on clear or when that instance is destroyed at program exit.
 */
#include "shutdownlists.h"

#include "singleton.h"

extern const CSingletonCreator g_shutdownListsCreator;

CShutdownLists& CShutdownLists::getSingleton() {
  static CShutdownLists lists;
  g_shutdownListsCreator.touch();
  return lists;
}

CShutdownLists::~CShutdownLists() { clear(); }

void CShutdownLists::clear() {
  for (IOwned* object : first) delete object;
  for (IOwned* object : second) delete object;
  first.clear();
  second.clear();
}
