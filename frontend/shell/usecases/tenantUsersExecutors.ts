import {
  SuperadminUsersRepository,
  type CreateUserRequest,
  type TenantUser,
  type UpdateUserRequest,
} from "../api/SuperadminUsersRepository";

export class ListTenantUsersExecutor {
  private readonly repository: SuperadminUsersRepository;
  constructor(repository: SuperadminUsersRepository) {
    this.repository = repository;
  }
  execute(tenantId: string): Promise<TenantUser[]> {
    return this.repository.listUsers(tenantId);
  }
}

export class CreateTenantUserExecutor {
  private readonly repository: SuperadminUsersRepository;
  constructor(repository: SuperadminUsersRepository) {
    this.repository = repository;
  }
  /** Answers the generated password of the new user. */
  execute(request: CreateUserRequest): Promise<string> {
    return this.repository.createUser(request);
  }
}

export class UpdateTenantUserExecutor {
  private readonly repository: SuperadminUsersRepository;
  constructor(repository: SuperadminUsersRepository) {
    this.repository = repository;
  }
  execute(request: UpdateUserRequest): Promise<void> {
    return this.repository.updateUser(request);
  }
}

export interface TenantUsersExecutors {
  listTenantUsersExecutor: ListTenantUsersExecutor;
  createTenantUserExecutor: CreateTenantUserExecutor;
  updateTenantUserExecutor: UpdateTenantUserExecutor;
}

export function createTenantUsersExecutors(
  repository = new SuperadminUsersRepository(),
): TenantUsersExecutors {
  return {
    listTenantUsersExecutor: new ListTenantUsersExecutor(repository),
    createTenantUserExecutor: new CreateTenantUserExecutor(repository),
    updateTenantUserExecutor: new UpdateTenantUserExecutor(repository),
  };
}

export const tenantUsersExecutors: TenantUsersExecutors = createTenantUsersExecutors();
