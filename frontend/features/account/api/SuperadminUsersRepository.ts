import { apiClient as sharedClient, type ApiClient } from "../../../core/api";
import { mapServerError } from "../../../core/errors";

/** Roles as the user administration names them. */
export type PanelRole = "USER" | "ADMIN";

export interface TenantUser {
  userId: string;
  userName: string;
  role: string;
  permissions?: string[] | null;
}

export interface CreateUserRequest {
  tenantId: string;
  userName: string;
  role: PanelRole;
  permissions: string[];
}

export interface UpdateUserRequest {
  userId: string;
  role: PanelRole;
  permissions: string[];
}

const USERS_PATH = "/auth/superadmin/users";

/** The tenant's user administration, open to its administrators. */
export class SuperadminUsersRepository {
  constructor(private readonly client: ApiClient = sharedClient) {}

  async listUsers(tenantId: string): Promise<TenantUser[]> {
    try {
      // Passed as a parameter so the tenant id is percent-encoded: an id with "&" or "#"
      // would otherwise cut the query short or name another tenant.
      const answer = await this.client.get<{ users?: TenantUser[] | null }>(USERS_PATH, {
        tenantId,
      });
      return answer?.users ?? [];
    } catch (error) {
      throw mapServerError(error);
    }
  }

  /** Creates the user and answers the password the backend generated for it. */
  async createUser(request: CreateUserRequest): Promise<string> {
    try {
      const answer = await this.client.post<{ password: string }>(USERS_PATH, {
        tenantId: request.tenantId,
        userName: request.userName,
        role: request.role,
        permissions: request.permissions,
      });
      return answer.password;
    } catch (error) {
      throw mapServerError(error);
    }
  }

  async updateUser(request: UpdateUserRequest): Promise<void> {
    try {
      await this.client.put(USERS_PATH, {
        userId: request.userId,
        role: request.role,
        permissions: request.permissions,
      });
    } catch (error) {
      throw mapServerError(error);
    }
  }
}
