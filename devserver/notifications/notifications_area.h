#pragma once

#include "devserver/auth/accounts.h"
#include "devserver/shared/shared.h"

namespace devserver {

// The signed-in user's notifications feed (the shared Notifications), and the test
// controls that add to it as a backend job would.
class NotificationsArea final : public Area {
public:
    NotificationsArea(const Shared& shared, Accounts& accounts);

private:
    // The feed and its read marks (notifications_routes.cpp).
    void add_routes() override;
    Reply list(RequestContext& ctx);
    Reply mark_read(RequestContext& ctx);
    Reply mark_all_read(RequestContext& ctx);

    // Notifications added as a job would (notifications_controls.cpp).
    void add_controls() override;
    Result<NotificationRecord, ApiError> notification_from(const nlohmann::json& item);
    Reply add_notifications(RequestContext& ctx);

    Accounts& accounts_;
};

}  // namespace devserver
