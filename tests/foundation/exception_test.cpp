/*
 * Checks the exception classes through their common base: names and messages are read first from a
 * table of heap objects, then from a caught exception and a copied one.
 */
#include "foundation/exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each kind reports its own name through the base, and a copy keeps the message.
TEST(Exception, KindsNameThemselvesAndKeepTheirMessage) {
  struct Case {
    std::unique_ptr<CException> exception;
    const char* name;
  };
  Case cases[] = {
      {std::make_unique<CException_IO>("io"), "IOException"},
      {std::make_unique<CException_Internal>("internal"), "InternalException"},
      {std::make_unique<CException_Movie>("movie"), "MovieException"},
      {std::make_unique<CException_Operate>("operate"), "OperateException"},
      {std::make_unique<CException_Variant>("variant"), "VariantException"},
      {std::make_unique<CException_Sintax>("sintax"), ""},
      {std::make_unique<CException_Script>("script"), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.exception->Name(), c.name);
    EXPECT_FALSE(c.exception->GetMessage().empty());
  }
}

TEST(Exception, ThrownCopyCarriesTheMessage) {
  const std::string message = "\x83\x74\x83\x40\x83\x43\x83\x8B\n";
  try {
    // The handler binds a reference to the base, so the object is not sliced and Name() still
    // answers for the IO kind.
    throw CException_IO(message);
  } catch (const CException& caught) {
    EXPECT_EQ(caught.Name(), "IOException");
    EXPECT_EQ(caught.GetMessage(), message);
  }
  // The outer braces matter: with parentheses this line would declare a function instead of an
  // object holding an empty message.
  CException_Internal empty{std::string()};
  EXPECT_TRUE(CException_Internal(empty).GetMessage().empty());
}

}  // namespace
