#pragma once
// CControlGroupIndex: a stage's controls by group name, which the SetControlGroup, PushControlGroup
// and PopControlGroup commands enable and disable together. The controls arrive with the decor
// library's interactive decors; until then the index holds no group and takes the stage's calls.

class CControlGroupIndex {
 public:
  // Forgets every group (the stage's shut-down).
  void Clear() {}
};
