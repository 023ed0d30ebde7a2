#include "gui/config_commands.h"

#include "gui/cache_page.h"
#include "cache/lookup_cache.h"
#include "config/app_config.h"
#include "config/settings_keys.h"
#include "gui/form_config_general.h"
#include "gui/form_getting_started.h"
#include "gui/form_select_lib.h"
#include "util/integer_text.h"
#include "util/text_trim.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

void ActionConfigGeneralExecute(QWidget* owner, TAppConfig& config, TLookupCache* cache)
{
    TFormConfigGeneral form(owner);
    form.SetConfig(config);
    if (cache != nullptr)
        form.AddCachePage(*cache, config.GetCacheSizeLimitMb());
    form.AddWatchPage();
    if (form.exec() != QDialog::Accepted)
        return;
    ApplyConfigGeneral(form, config);
    if (cache != nullptr)
        cache->SetSizeLimit(qint64(config.GetCacheSizeLimitMb()) * 1024 * 1024);
}

namespace {

// What a one-line edit holds as one line: a paste can bring line breaks in.
QString OneLine(const QLineEdit* edit)
{
    return WithoutLineBreaks(edit->text());
}

} // namespace

void ApplyConfigGeneral(const TFormConfigGeneral& form, TAppConfig& config)
{
    // Each group is stored at once, so that a search reading the settings
    // meanwhile sees either the old values or the new ones, never a mix.
    config.SetAwsKeys({TrimBlanks(OneLine(form.EditAwsKeyId)), TrimBlanks(OneLine(form.EditSecretAccessKey))});
    TProxySettings proxy;
    proxy.use = form.CheckBoxProxyUse->isChecked();
    // Kept also when the proxy is not used, for the day it is switched on.
    proxy.server = OneLine(form.EditProxyServer);
    proxy.port = ParseInt32(OneLine(form.EditProxyPort)).value_or(SettingsKeys::kDefaultProxyPort);
    proxy.userName = OneLine(form.EditProxyUserName);
    proxy.password = OneLine(form.EditProxyPassword);
    config.SetProxySettings(proxy);
    config.SetCalilAppKey(TrimBlanks(OneLine(form.EditCalilAppKey)));
    config.SetBookDataSource(form.SelectedBookDataSource());
    config.SetEditionsSearched(form.CheckBoxEditions->isChecked());
    if (form.PageCache != nullptr)
        config.SetCacheSizeLimitMb(form.PageCache->SpinSizeLimit->value());
}

bool ActionConfigLibraryExecute(QWidget* owner, TAppConfig& config)
{
    TFormSelectLib form(owner);
    form.SetConfig(&config);
    return form.exec() == QDialog::Accepted;
}

bool ActionHelpGettingStartedExecute(QWidget* owner, TAppConfig& config)
{
    TFormGettingStarted form(config, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    ApplyGettingStarted(form, config);
    return true;
}

void ApplyGettingStarted(TFormGettingStarted& form, TAppConfig& config)
{
    const TBookDataSource source = form.SelectedBookDataSource();
    if (source == TBookDataSource::Amazon)
        config.SetAwsKeys({TrimBlanks(OneLine(form.EditAwsKeyId)), TrimBlanks(OneLine(form.EditSecretAccessKey))});
    config.SetBookDataSource(source);
    config.SetCalilAppKey(TrimBlanks(OneLine(form.EditCalilAppKey)));
    config.SetLibraryNames(form.RegisterCheckedLibraries());
}
