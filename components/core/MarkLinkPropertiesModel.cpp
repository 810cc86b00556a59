/*
 * Keeps the state of the relation marker dialog and edits the XML file of named presets. Open
 * takes a snapshot of the marker's record and must come before Accept or Cancel, which use the
 * pointer it stores. Add, Delete and Load each parse the preset file anew, work on that tree and
 * drop it on return; list_ and selected_ are what lasts between them. Add and Delete touch the
 * list only after the file has been saved. Load fills just the two edits, so the marker changes no
 * sooner than Accept.
 */
#include "components/core/MarkLinkPropertiesModel.h"

#include "components/core/DebugLib.h"
#include "components/core/XmlHelpers.h"
#include "components/core/XmlTypedReaders.h"

#include <string_view>

namespace components {

namespace {

constexpr const char* Unit = "MarkLinkProps";
constexpr std::array<int, 10> NoIds{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

std::string Trim(std::string_view text)
{
    // The cast matters: where char is signed, the bytes of UTF-8 Cyrillic are negative and would
    // count as blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The preset file, or nothing (after the check report) when it does not load.
std::optional<XmlDocument> LoadPresets(const std::filesystem::path& fileName)
{
    try {
        return XmlDocument::Load(fileName);
    } catch (const std::runtime_error&) {
        platform::LogCurrentException("Не удалось прочитать файл связей маркеров " + fileName.string());
        CheckReport(Unit, __DATE__, __LINE__, "pDoc->load(PresetFileName)");
        return std::nullopt;
    }
}

// The root element when it is "relationList"; null otherwise.
xmlNode* PresetRoot(const XmlDocument& document)
{
    // A file with another root yields no presets, and Add refuses it instead of appending to it.
    xmlNode* root = document.root();
    if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != "relationList")
        return nullptr;
    return root;
}

// The `relation` elements under the root "relationList"; none without that root.
std::vector<xmlNode*> Presets(const XmlDocument& document)
{
    std::vector<xmlNode*> found;
    xmlNode* root = PresetRoot(document);
    // The line breaks and tabs between elements are text nodes among the children, hence the check
    // of the node type before the name.
    for (xmlNode* child = root ? root->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE
            && std::string_view(reinterpret_cast<const char*>(child->name)) == "relation")
            found.push_back(child);
    return found;
}

// Reads the name through the same function as Load, so the list, the lookup and the edits see the
// same text.
std::string PresetName(xmlNode* preset)
{
    return ReadRelationNode(preset, NoIds).description;
}

// The first preset with the name, compared exactly; null for none.
xmlNode* FindPreset(const XmlDocument& document, const std::string& name)
{
    for (xmlNode* preset : Presets(document))
        if (PresetName(preset) == name)
            return preset;
    return nullptr;
}

bool SavePresets(const XmlDocument& document, const std::filesystem::path& fileName)
{
    // Indents the tree again after a node was added or removed. The root is not null here: both
    // callers have found a node in the document first.
    format_xml_node(document.root(), "", "\t");
    try {
        document.Save(fileName);
        return true;
    } catch (const std::runtime_error&) {
        platform::LogCurrentException("Не удалось сохранить файл связей маркеров " + fileName.string());
        return false;
    }
}

} // namespace

std::string JoinRelationText(const SRelationParams& params)
{
    return params.print.empty() ? params.expression : params.expression + " | " + params.print;
}

std::pair<std::string, std::string> SplitRelationText(const std::string& text)
{
    // Only the first bar divides: "a | b | c" gives "a" and "b | c". Trimming removes the blanks
    // that JoinRelationText puts around the bar.
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos)
        return {Trim(text), std::string()};
    return {Trim(std::string_view(text).substr(0, bar)),
            Trim(std::string_view(text).substr(bar + 1))};
}

int MarkLinkPropertiesModel::SetPresetFileName(const std::filesystem::path& path)
{
    fileName_ = path;
    const std::optional<XmlDocument> document = LoadPresets(fileName_);
    if (!document)
        return -1;
    list_.clear();
    for (xmlNode* preset : Presets(*document)) {
        // Presets past the limit stay in the file and can still be found by name; they are only
        // left out of the list.
        if (list_.size() == RelationPresetsListed)
            break;
        list_.push_back(PresetName(preset));
    }
    selected_ = -1;
    return 0;
}

void MarkLinkPropertiesModel::Open(CRelationMarker& relation)
{
    relation_ = &relation;
    // saved_ stays untouched until the next Open, so Cancel can restore the record even after an
    // Accept that failed to parse.
    working_ = saved_ = relation.GetParams();
    expressionText = JoinRelationText(working_);
}

void MarkLinkPropertiesModel::TakeEditText()
{
    // Only these two fields are replaced; the rest of working_ keeps what Open or an earlier Add
    // put there.
    const auto [expression, print] = SplitRelationText(expressionText);
    working_.expression = CutRelationText(expression);
    working_.print = CutRelationText(print);
}

std::optional<SRelationParams> MarkLinkPropertiesModel::Accept(bool& parsed)
{
    TakeEditText();
    parsed = relation_->SetParams(working_) == 0;
    if (!parsed)
        return std::nullopt;
    // Returns the record as the marker holds it after SetParams, not the working copy.
    return relation_->GetParams();
}

void MarkLinkPropertiesModel::Cancel()
{
    relation_->SetParams(saved_);
}

std::optional<XmlDocument> MarkLinkPropertiesModel::OpenPresets() const
{
    if (fileName_.empty())
        return std::nullopt;
    return LoadPresets(fileName_);
}

xmlNode* MarkLinkPropertiesModel::SelectedPreset(const XmlDocument& document) const
{
    // A selection that is not negative must be a valid index into list_; the range is not checked
    // here.
    return FindPreset(document, selected_ >= 0 ? list_[selected_] : std::string());
}

PresetResult MarkLinkPropertiesModel::Add()
{
    const std::optional<XmlDocument> document = OpenPresets();
    xmlNode* root = document ? PresetRoot(*document) : nullptr;
    if (!root)
        return PresetResult::Ignored;
    TakeEditText();
    working_.description = CutRelationText(name);
    try {
        WriteRelationNode(root, working_, true);
    } catch (const std::runtime_error&) {
        platform::LogCurrentException("Не удалось добавить связь маркеров " + working_.description);
        return PresetResult::Ignored;
    }
    if (!SavePresets(*document, fileName_))
        return PresetResult::SaveFailed;
    // The cut name goes into the list, not the edit's text, because later lookups compare it with
    // the name in the file. List and file positions may differ: with 12 presets in the file and 10
    // listed, the new one is 13th in the file and 11th in the list.
    list_.push_back(working_.description);
    selected_ = static_cast<int>(list_.size()) - 1;
    return PresetResult::Done;
}

PresetResult MarkLinkPropertiesModel::Delete()
{
    const int selected = selected_;
    const std::optional<XmlDocument> document = OpenPresets();
    xmlNode* preset = document ? SelectedPreset(*document) : nullptr;
    if (!preset)
        return PresetResult::Ignored;
    // xmlFreeNode does not detach the node, so without unlinking first the tree would keep
    // pointers to freed memory when it is saved.
    xmlUnlinkNode(preset);
    xmlFreeNode(preset);
    if (!SavePresets(*document, fileName_))
        return PresetResult::SaveFailed;
    if (selected >= 0)
        list_.erase(list_.begin() + selected);
    // Deleting entry 3 selects entry 2; deleting entry 0 gives -1, which means no selection.
    selected_ = selected - 1;
    return PresetResult::Done;
}

PresetResult MarkLinkPropertiesModel::Load()
{
    const std::optional<XmlDocument> document = OpenPresets();
    xmlNode* preset = document ? SelectedPreset(*document) : nullptr;
    if (!preset)
        return PresetResult::Ignored;
    const SRelationParams read = ReadRelationNode(preset, NoIds);
    // The bar is written even when the print text is empty; SplitRelationText reads "a | " back as
    // "a" and an empty print text.
    expressionText = read.expression + " | " + read.print;
    name = read.description;
    return PresetResult::Done;
}

} // namespace components
