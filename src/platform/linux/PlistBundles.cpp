#include "platform/linux/PlistBundles.h"

#include "platform/linux/BundleSignature.h"

#include <QXmlStreamReader>

#include <filesystem>

namespace veskaro::platform::linux_impl {

namespace fs = std::filesystem;

std::optional<std::string> PlistBundles::bundleOf(const std::string& executable)
{
    fs::path macOS = fs::path(executable).parent_path();
    fs::path contents = macOS.parent_path();
    fs::path bundle = contents.parent_path();
    std::error_code error;
    if (macOS.filename() != "MacOS" || contents.filename() != "Contents" || bundle.extension() != ".app"
        || !fs::is_regular_file(contents / "Info.plist", error))
        return std::nullopt;
    return bundle.string();
}

std::optional<std::string> PlistBundles::mainBundlePath()
{
    std::call_once(found_, [this] {
        std::error_code error;
        std::string executable = executable_ ? *executable_ : fs::read_symlink("/proc/self/exe", error).string();
        if (!error)
            bundle_ = bundleOf(executable);
    });
    return bundle_;
}

std::optional<PropertyList> PlistBundles::readPropertyList(const std::string& path)
{
    auto content = signing::readSmallFile(path, 1u << 20);
    if (!content)
        return std::nullopt;
    QXmlStreamReader xml(QByteArray::fromStdString(*content));
    if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement() || xml.name() != u"dict")
        return std::nullopt;
    PropertyList values;
    std::optional<std::string> key;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"key") {
            key = xml.readElementText().toStdString();
            continue;
        }
        bool isString = xml.name() == u"string";
        QString text = isString ? xml.readElementText() : QString();
        if (!isString)
            xml.skipCurrentElement();
        if (key && isString)
            values[*key] = text.toStdString();
        key.reset();
    }
    if (xml.hasError())
        return std::nullopt;
    return values;
}

} // namespace veskaro::platform::linux_impl
