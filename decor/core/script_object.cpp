/*
 * Supplies what the script object templates leave to a concrete 2D class: the copy operation, the
 * kind number and the table of fatal-error positions with its decor queries. The shared template
 * code reaches that table through the virtual GetObjectSites, so CObject inherits the positions of
 * CObjectBase.
 */
#include "decor/core/script_object_impl.h"

#include "decor/core/decor_kind.h"

namespace {

// Where the 2D objects' fatal errors point: linking (20081), the object (20084), its context
// (20083).
constexpr CScriptObjectSites kObjectSites{.linkFileId = 20081,
                                          .linkNoTable = 153,
                                          .linkNoModule = 156,
                                          .linkNoClass = 159,
                                          .loadFileId = 20084,
                                          .loadNoTable = 355,
                                          .loadNoModule = 358,
                                          .loadNoClass = 361,
                                          .scriptFileId = 20084,
                                          .sliceLoop = 309,
                                          .noValue = 380,
                                          .prepareLoop = 416,
                                          .bindNoClass = 339,
                                          .bindNoMethod = 343,
                                          .callEntryFileId = 20083,
                                          .callEntry = 48,
                                          .queries = ObjectDecorQueries};

}  // namespace

// The header declares both instantiations extern, so their member code is emitted here, and a file
// that only uses the classes needs no template definitions.
template class CScriptObjectOn<CNode>;
template class CConfigObjectOn<CObjectBase>;

CDecor* CObjectBase::Clone() const { return new CObjectBase(*this); }

int CObjectBase::GetKind() const { return kDecorObject; }

const CScriptObjectSites& CObjectBase::GetObjectSites() const { return kObjectSites; }

// Overridden again because the inherited Clone would build a CObjectBase, without the listening
// layer.
CDecor* CObject::Clone() const { return new CObject(*this); }
