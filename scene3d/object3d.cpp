/*
 * Supplies what the shared script object templates need in order to work on 3D nodes: the error
 * sites, the table of decor queries and the template instantiations themselves. Messages arrive in
 * C3DObject::ReceiveMessage, which handles the two silence commands itself and passes the rest to
 * the template base. The query table is reached through the sites record that GetObjectSites
 * returns.
 */
#include "scene3d/object3d.h"

#include <memory>

#include "decor/core/decor_kind.h"
#include "decor/core/decor_queries.h"
#include "decor/core/script_object_impl.h"
#include "script/values/native_function.h"

namespace {

// Where the 3D objects' fatal errors point, all in source file 20135.
constexpr int k3DObjectFileId = 20135;
constexpr CScriptObjectSites k3DObjectSites{.linkFileId = k3DObjectFileId,
                                            .linkNoTable = 357,
                                            .linkNoModule = 360,
                                            .linkNoClass = 363,
                                            .loadFileId = k3DObjectFileId,
                                            .loadNoTable = 1073,
                                            .loadNoModule = 1076,
                                            .loadNoClass = 1079,
                                            .scriptFileId = k3DObjectFileId,
                                            .sliceLoop = 1027,
                                            .noValue = 1110,
                                            .prepareLoop = 1027,
                                            .bindNoClass = 1091,
                                            .bindNoMethod = 1095,
                                            .callEntryFileId = k3DObjectFileId,
                                            .callEntry = 1120,
                                            .queries = Object3DDecorQueries};

// The cast from void pointer adjusts nothing, so the object handed in must have been stored as a
// CDecor pointer, not as a pointer to a derived class.
constexpr CDecorQuerySite k3DObjectQuerySite{
    k3DObjectFileId, 160, 184,
    [](void* object) -> CDecor& { return *static_cast<CDecor*>(object); }};

}  // namespace

// The header declares both instantiations extern, so other sources rely on the member code
// generated here; removing either line would break linking.
template class CScriptObjectOn<C3DNode>;
template class CConfigObjectOn<C3DObject>;

const CNativeFunctionTable& Object3DDecorQueries() {
  // Built on the first call and then shared by later callers; the static keeps ownership, so the
  // returned reference stays valid while the program runs.
  static const std::unique_ptr<CNativeFunctionTable> table = [] {
    auto queries = std::make_unique<CNativeFunctionTable>();
    AddDecorQueries(*queries, k3DObjectQuerySite);
    return queries;
  }();
  return *table;
}

CDecor* C3DObject::Clone() const { return new C3DObject(*this); }

int C3DObject::GetKind() const { return kDecor3DObject; }

const CScriptObjectSites& C3DObject::GetObjectSites() const { return k3DObjectSites; }

void C3DObject::ReceiveMessage(const CVariant& message) {
  // Null for a message that is not a command, which then falls through to the base like an unknown
  // command.
  const CCommandValue* command = message.GetKind() == kKindCommand ? message.GetCommand() : nullptr;
  if (command != nullptr && command->GetName() == "Silent") {
    SetSilent(true);
  } else if (command != nullptr && command->GetName() == "UnSilent") {
    SetSilent(false);
  } else {
    CScriptObjectOn::ReceiveMessage(message);
  }
}

// Needs its own override: the inherited one would copy only the C3DObject part and lose the
// configuration behaviour.
CDecor* C3DConfigObject::Clone() const { return new C3DConfigObject(*this); }
