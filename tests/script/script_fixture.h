/*
 * Gives script tests a small running program: a product with open pages, panels and objects, and a
 * script context. A test describes scripts and variables as records; the fixture writes these as
 * bytes and has the engine's own readers load them, so the readers are exercised too. SetUp
 * installs the product and its context for the whole process and TearDown removes them, so a
 * derived fixture that overrides either must call the base. Pages and scopes are owned by the
 * fixture, while the product holds plain pointers to its pages.
 */
#pragma once

#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "engine/script_services.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "script/arg.h"
#include "script/script_block.h"
#include "script/script_function.h"
#include "script/variable.h"
#include "isolated_settings.h"
#include "script_writer.h"
#include "temp_drive.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace scripttest {

using testsupport::ArgRecord;
using testsupport::BlockRecord;
using testsupport::ExpressionRecord;
using testsupport::RecordWriter;
using testsupport::VariableRecord;

// A display object whose numbered properties are a table.
class FakeObject : public QVCDisplayObject {
public:
    // A property exists once one of the three tables has an entry for it. Reading any other id
    // gives kPropertyUnknown and leaves the output untouched, while a write creates the entry.
    i16 GetIntProperty(u32 id, i32* out) override {
        auto it = m_Ints.find(id);
        if (it == m_Ints.end()) return kPropertyUnknown;
        *out = it->second;
        return kPropertyDone;
    }
    i16 SetIntProperty(u32 id, i32 value) override {
        m_Ints[id] = value;
        return kPropertyDone;
    }
    i16 GetBoolProperty(u32 id, u16* out) override {
        auto it = m_Bools.find(id);
        if (it == m_Bools.end()) return kPropertyUnknown;
        *out = it->second;
        return kPropertyDone;
    }
    i16 SetBoolProperty(u32 id, u16 value) override {
        m_Bools[id] = value;
        return kPropertyDone;
    }
    i16 GetStringProperty(u32 id, QVCString* out) override {
        auto it = m_Strings.find(id);
        if (it == m_Strings.end()) return kPropertyUnknown;
        *out = it->second.c_str();
        return kPropertyDone;
    }
    i16 SetStringProperty(u32 id, const QVCString* value) override {
        m_Strings[id] = value->GetBuffer();
        return kPropertyDone;
    }
    // An id found in more than one table is reported by the first match, in the order number,
    // logical, text. The second output is left unwritten.
    u32 GetPropertyInfo(u32 id, u32*) override {
        if (m_Ints.count(id)) return kPropertyInt;
        if (m_Bools.count(id)) return kPropertyBool;
        if (m_Strings.count(id)) return kPropertyString;
        return kPropertyNone;
    }
    std::map<u32, i32> m_Ints;
    std::map<u32, u16> m_Bools;
    std::map<u32, std::string> m_Strings;
};

// An application with open pages whose product-level script context is the fixture's.
class FakeProduct : public QVCProductServices {
public:
    // The page opened first counts as the current one; before that there is none.
    QVCPage* GetCurrentPage() override { return m_Pages.empty() ? nullptr : m_Pages.front(); }
    i32 GetOpenPageCount() override { return static_cast<i32>(m_Pages.size()); }
    QVCPage* GetOpenPage(i32 index) override {
        return index >= 0 && index < GetOpenPageCount() ? m_Pages[static_cast<size_t>(index)] : nullptr;
    }
    QVCProductExtension* GetProductExtension() override { return m_Context; }
    void ReleaseMouseCapture() override { ++m_CaptureReleases; }

    std::vector<QVCPage*> m_Pages;
    // Not owned: ScriptTest creates and deletes it.
    QVCProductExtension* m_Context = nullptr;
    int m_CaptureReleases = 0;
};

class TestPage : public QVCPage {
public:
    i16 Prepare() override { return 1; }
};

// One open page (definition id pageId) with its panels.
struct OpenPage {
    // The page is given the address of the definition, so the definition is declared first and
    // outlives it, and an OpenPage must not be copied or moved.
    QVCPageDefinition m_Definition;
    TestPage m_Page;
    explicit OpenPage(i32 pageId) {
        m_Definition.m_PageId = pageId;
        m_Page.SetDefinition(&m_Definition);
    }
    // The panels go while their page is still there, as they go with a page.
    ~OpenPage() {
        m_Definition.m_Panels.RemoveAll();
        m_Page.SetDefinition(nullptr);
    }
    // The panel knows its definition and page before it joins the list. The list keeps it until
    // the destructor empties it, which is how long the returned pointer is good.
    QVCPanelObject* AddPanel(u32 panelId) {
        auto* panel = new QVCPanelObject;
        panel->InitFromDefinition(&panelId, &m_Definition);
        panel->SetPage(&m_Page);
        m_Definition.m_Panels.AddTail(panel);
        return panel;
    }
    // The object is tied to its panel and has its id before it joins the panel's list. Scripts
    // refer to it by this id together with the panel and page ids.
    static FakeObject* AddObject(QVCPanelObject* panel, u32 objectId) {
        auto* object = new FakeObject;
        object->InitObject(panel, QVCClassName());
        object->SetObjectId(&objectId);
        panel->GetObjects().AddTail(object);
        return object;
    }
};

// GoogleTest makes a new fixture object for every test, so the members start fresh. The value
// stack, the table of built-ins, the product services and the module directory are shared by the
// process and have to be cleared or replaced.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_Isolated.Folder().empty());
        SetModuleDirectory(m_Exe.Path("").c_str());
        QVCObjectExtensionRegistration::Add(kScriptExtensionKey, &CreateScriptScope);
        m_Context = new QVCScopeStack;
        m_Product.m_Context = m_Context;
        m_Previous = SetProductServices(&m_Product);
        ScriptValueStack().RemoveAll();
        BuiltinFunctions().RemoveAll();
    }
    void TearDown() override {
        // Values, scopes and pages go while the context and the product are still in place. With
        // the context deleted first, the product would hand out a dead pointer during the rest of
        // the teardown.
        ScriptValueStack().RemoveAll();
        BuiltinFunctions().RemoveAll();
        m_Scopes.clear();
        m_Pages.clear();
        delete m_Context;
        SetProductServices(m_Previous);
        QVCObjectExtensionRegistration::Remove(kScriptExtensionKey);
        SetModuleDirectory("");
    }

    // The messages shown, in order.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& shown : m_Presenter.GetShown()) texts.emplace_back(shown.m_Message.GetBuffer());
        return texts;
    }

    // The product keeps the address of m_Page, so each page sits in its own unique_ptr and stays
    // put when the vector grows. The order of the calls is the order of the open pages.
    OpenPage& AddPage(i32 pageId) {
        m_Pages.push_back(std::make_unique<OpenPage>(pageId));
        m_Product.m_Pages.push_back(&m_Pages.back()->m_Page);
        return *m_Pages.back();
    }

    // Reads the product-level context from its record.
    bool ReadContext(const testsupport::ScriptContextRecord& record) {
        // The stream is given a pointer into bytes, so bytes has to outlive it.
        const std::vector<std::uint8_t> bytes = testsupport::ScriptContextBytes(record);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        return m_Context->ReadRecord(&s) != 0;
    }
    // A scope of an object, read from its record and put on the stack as the engine does.
    QVCScope* AttachScope(QVCRootObject* owner, const testsupport::ScopeRecord& record) {
        const std::vector<std::uint8_t> bytes = testsupport::ScopeBytes(record);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        auto* scope = new QVCScope;
        scope->m_Owner = owner;
        EXPECT_EQ(scope->Load(&s), 1);
        // m_Scopes owns the scope and the stack gets a plain pointer, so the returned pointer is
        // good until TearDown.
        m_Scopes.emplace_back(scope);
        m_Context->Push(scope);
        return scope;
    }
    std::unique_ptr<QVCScriptBlock> LoadBlock(const BlockRecord& record, QVCBaseObject* owner = nullptr) {
        const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(record);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        auto block = std::make_unique<QVCScriptBlock>();
        // A failed read is reported but does not end the test; the block is returned in whatever
        // state the read left it.
        EXPECT_EQ(block->Read(s, owner), 1);
        return block;
    }
    // Evaluates a postfix expression read from its record; the result, with the stack emptied after.
    QVCArg Evaluate(const ExpressionRecord& record, QVCBaseObject* context = nullptr, u16* ok = nullptr) {
        RecordWriter w;
        testsupport::WriteExpression(w, record);
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        QVCExpression expression;
        EXPECT_TRUE(expression.Read(s));
        QVCArg result;
        const u16 done = expression.Evaluate(context, &result, 1);
        // Without ok a failed evaluation is not reported here, so a test that depends on success
        // has to pass it.
        if (ok != nullptr) *ok = done;
        // The stack is shared, so values left over would still be there for the next evaluation.
        ScriptValueStack().RemoveAll();
        return result;
    }

    FakeProduct m_Product;
    QVCProductServices* m_Previous = nullptr;
    QVCScopeStack* m_Context = nullptr;
    std::vector<std::unique_ptr<QVCScope>> m_Scopes;
    std::vector<std::unique_ptr<OpenPage>> m_Pages;
    testsupport::TempDrive m_Exe{'E'};
    testsupport::IsolatedSettings m_Isolated{"script"};
    // Bound to m_Isolated and therefore declared after it, since members are initialised in the
    // order of declaration.
    QVCScriptedPresenter& m_Presenter = m_Isolated.Presenter();
};

// The scripts' step budget while it lives.
class StepLimit {
public:
    // Limits nest: the value found here comes back in the destructor, so the end of an inner limit
    // brings back the outer one.
    explicit StepLimit(u64 steps) : m_Saved(GetScriptStepLimit()) { SetScriptStepLimit(steps); }
    // A copy would restore the saved limit a second time, at the end of its own life.
    StepLimit(const StepLimit&) = delete;
    StepLimit& operator=(const StepLimit&) = delete;
    ~StepLimit() { SetScriptStepLimit(m_Saved); }

private:
    u64 m_Saved;
};

// Without dims the variable is a single value, as in NumberVariable(1, {0}). With dims the values
// fill an array, so their count has to match: eight values for {8}.
inline VariableRecord NumberVariable(std::int16_t name, std::vector<std::int32_t> values,
                                     std::vector<std::int16_t> dims = {}) {
    VariableRecord v;
    v.m_Name = name;
    v.m_Type = 1;
    v.m_Numbers = std::move(values);
    v.m_Dimensions = std::move(dims);
    return v;
}

} // namespace scripttest
