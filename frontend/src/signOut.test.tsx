import { screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { AccountPage } from "../features/account/ui/AccountPage";
import { createTenantUsersActions } from "../features/account/usecases/tenantUsersActions";
import { signIn, signOut } from "../core/session";
import { renderRoutes } from "../core/testing/renderRoutes";
import { sampleSession, tokenFor } from "../core/testing/sessionFixtures";
import { LoaderPage } from "../features/loader";
import { documentStagedAtom, stagedFileNameAtom } from "../features/loader/state/loaderAtoms";
import {
  emptyLists,
  loaderOverFakeBackend,
  type Route,
} from "../features/loader/testing/fakeBackend";

// The first user's tenant has its own limits; the second's are the defaults.
const anaLimits: Route = ({ path }) =>
  path === "/docengine/ingestion-limits" ? { body: { maxFileBytes: 1_048_576 } } : undefined;

describe("signing out and in as someone else", () => {
  it("leaves nothing of the first user on the window", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let limits: Route = anaLimits;
    const backend = loaderOverFakeBackend([(request) => limits(request), emptyLists]);
    const { store, executors } = backend;
    const users = {
      listUsers: vi.fn(async () => []),
      createUser: vi.fn(async () => "Gen-3rated-pw"),
      updateUser: vi.fn(async () => {}),
    };
    const registry = { ...executors, tenantUsersActions: createTenantUsersActions(users, store) };

    // Ana, an administrator of one tenant: a user created, a workbook staged and uploading.
    signIn(sampleSession({ id: "u-ana", username: "@ana" }), store);
    await registry.tenantUsersActions.createUser(
      { tenantId: "tenant-1", userName: "@luis", role: "USER", permissions: [] },
      "u-ana",
    );
    await executors.loadIngestionLimitsExecutor.execute();
    executors.trackIngestionExecutor.register("up-ana", "ventas_ana.xlsx");
    store.set(documentStagedAtom, true);
    store.set(stagedFileNameAtom, "ventas_ana.xlsx");

    signOut(store);
    limits = () => undefined;
    const bruno = sampleSession({ id: "u-bruno", username: "@bruno" });
    bruno.session.accessToken = tokenFor({ TenantID: "tenant-2" });
    signIn(bruno, store);

    expect(executors.trackIngestionExecutor.hasPending()).toBe(false);
    expect([store.get(documentStagedAtom), store.get(stagedFileNameAtom)]).toEqual([false, ""]);
    const account = renderRoutes({ "/account": <AccountPage /> }, "/account", store, registry);
    await waitFor(() => expect(users.listUsers).toHaveBeenCalledWith("tenant-2"));
    expect(screen.queryByText("Gen-3rated-pw")).toBeNull();
    account.unmount();

    renderRoutes({ "/loader": <LoaderPage /> }, "/loader", store, registry);
    expect(await screen.findByText(".xlsx, .xls · máx. 25 MB")).toBeTruthy();
    expect(screen.queryByText(/ventas_ana/)).toBeNull();
  });
});
