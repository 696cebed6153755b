import { afterEach, describe, expect, it } from "vitest";
import { ApiClient } from "../../../core/api";
import { AppError } from "../../../core/errors";
import { SESSION_KEYS, SessionStore } from "../../../core/session";
import { fakeDashboardService } from "../testing/dashboardsKit";
import { storedSessionAuthPort, type AuthPort } from "./authPort";
import { createDashboardExecutors } from "./dashboardExecutors";

function api(authPort: AuthPort) {
  const service = fakeDashboardService({ getDefaultInstanceId: async () => "d-1" });
  const { dashboardApi } = createDashboardExecutors({
    client: new ApiClient("https://unused.test"),
    dashboardService: service,
    authPort,
  });
  return { dashboardApi, service };
}

afterEach(() => localStorage.clear());

describe("the main-dashboard preference", () => {
  it("is refused before any request while nobody is signed in", async () => {
    const { dashboardApi, service } = api(storedSessionAuthPort());
    for (const call of [
      () => dashboardApi.getDefaultInstanceId(),
      () => dashboardApi.setDefaultInstanceId("d-1"),
    ]) {
      const failure = await call().catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(AppError);
      expect((failure as AppError).message).toBe("Not authenticated");
    }
    expect(service.getDefaultInstanceId).not.toHaveBeenCalled();
    expect(service.setDefaultInstanceId).not.toHaveBeenCalled();
  });

  it("is asked for once the stored session holds an access token", async () => {
    SessionStore.saveAccessToken("token");
    const { dashboardApi, service } = api(storedSessionAuthPort());
    await expect(dashboardApi.getDefaultInstanceId()).resolves.toBe("d-1");
    await dashboardApi.setDefaultInstanceId("d-2");
    expect(service.setDefaultInstanceId).toHaveBeenCalledWith("d-2");
    localStorage.removeItem(SESSION_KEYS.accessToken);
    await expect(dashboardApi.getDefaultInstanceId()).rejects.toThrow("Not authenticated");
  });

  it("goes out unchecked through a port that has no such query", async () => {
    const { dashboardApi, service } = api({});
    await expect(dashboardApi.getDefaultInstanceId()).resolves.toBe("d-1");
    expect(service.getDefaultInstanceId).toHaveBeenCalledOnce();
  });
});

describe("the facade", () => {
  it("forwards each entry's argument and answer unchanged", async () => {
    const { dashboardApi, service } = api({ isAuthenticated: () => true });
    const rendered = { widgets: [{ id: "w", type: "kpi", title: "T" }] };
    service.renderInstance.mockResolvedValueOnce(rendered);
    await expect(dashboardApi.renderInstance("d-7")).resolves.toBe(rendered);
    expect(service.renderInstance).toHaveBeenCalledWith("d-7");
    const input = { templateSlug: "ventas" };
    await dashboardApi.createInstance(input);
    expect(service.createInstance).toHaveBeenCalledWith(input);
    const failure = new AppError("No encontrado", "No existe", 404);
    service.deleteInstance.mockRejectedValueOnce(failure);
    await expect(dashboardApi.deleteInstance("x")).rejects.toBe(failure);
  });
});
