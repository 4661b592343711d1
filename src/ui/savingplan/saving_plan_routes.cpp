/*
 * Binds the saving-plan route names to builders that turn a loose argument map into a typed page.
 * Arguments are read when a route is opened, not when it is registered, and each opening builds a
 * new page. The three editors share one template, which also puts a discard guard on their route.
 * registerSavingPlanRoutes() has to run before these names can be opened.
 */
#include "ui/savingplan/saving_plan_routes.h"

#include "ui/asset/submit/asset_form_kit.h"
#include "ui/common/discard_guard.h"
#include "ui/navigator/named_routes.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/submit/submit_saving_plan_custom_page.h"
#include "ui/savingplan/submit/submit_saving_plan_fixed_amount_page.h"
#include "ui/savingplan/submit/submit_saving_plan_increasing_page.h"

namespace {
// A missing "plan", or a value of a type that can't convert, gives nullopt; each caller decides
// what that means.
std::optional<SavingPlan> planOf(const QVariantMap &args)
{
    const QVariant v = args.value(QStringLiteral("plan"));
    return v.canConvert<SavingPlan>() ? std::optional<SavingPlan>(v.value<SavingPlan>()) : std::nullopt;
}

std::optional<SavingsMode> modeOf(const QVariantMap &args)
{
    return savingsModeByName(args.value(QStringLiteral("mode")).toString());
}

// The name is captured by value because the builder is kept and called after this function has
// returned. The page gets both optionals and sorts out edit or new itself.
template<typename Page> RouteBuilder editor(const QString &name)
{
    return [name](const QVariantMap &args) {
        auto *page = new Page(planOf(args), modeOf(args));
        return DiscardGuard::install(pageRoute(name, page), page);
    };
}
} // namespace

void registerSavingPlanRoutes()
{
    NamedRoutes::define(Routes::kSavingPlanHome, [](const QVariantMap &args) {
        // The narrow window's "mine" tab opens it without arguments, in the newer look.
        return pageRoute(Routes::kSavingPlanHome,
            new SavingPlanHomePage(args.value(QStringLiteral("isV2"), true).toBool()));
    });
    NamedRoutes::define(Routes::kSubmitSavingPlanFixedAmount,
        editor<SubmitSavingPlanFixedAmountPage>(Routes::kSubmitSavingPlanFixedAmount));
    NamedRoutes::define(Routes::kSubmitSavingPlanIncreasing,
        editor<SubmitSavingPlanIncreasingPage>(Routes::kSubmitSavingPlanIncreasing));
    NamedRoutes::define(
        Routes::kSubmitSavingPlanCustom, editor<SubmitSavingPlanCustomPage>(Routes::kSubmitSavingPlanCustom));
    // A missing transaction leaves `from` empty, and a missing plan becomes a default-constructed
    // SavingPlan, so the page always receives a plan object.
    NamedRoutes::define(Routes::kSavingPlanDeposit, [](const QVariantMap &args) {
        const QVariant t = args.value(QStringLiteral("transaction"));
        std::optional<SavingTransaction> from;
        if (t.canConvert<SavingTransaction>())
            from = t.value<SavingTransaction>();
        return pageRoute(Routes::kSavingPlanDeposit,
            new SavingPlanDepositPage(planOf(args).value_or(SavingPlan()), std::move(from)));
    });
    // "useV2Style" has no default here, so leaving it out means false, whereas the home page's
    // "isV2" falls back to true.
    NamedRoutes::define(Routes::kSavingPlanDetail, [](const QVariantMap &args) {
        return pageRoute(Routes::kSavingPlanDetail,
            new SavingPlanDetailPage(
                planOf(args).value_or(SavingPlan()), args.value(QStringLiteral("useV2Style")).toBool()));
    });
    NamedRoutes::define(Routes::kSavingPlanSort, [](const QVariantMap &args) {
        // In a sheet it shows as a dismissible dialog (the desktop's form).
        const bool inSheet = args.value(QStringLiteral("inSheet")).toBool();
        // The flag goes to both the page and the route, so that the page's frame and the form
        // around it match.
        return assetFormRoute(new SavingPlanSortPage(inSheet), Routes::kSavingPlanSort, inSheet);
    });
}
