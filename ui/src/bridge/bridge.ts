// The page's bridge to the program: commands, events and the addresses of
// local files. The window gives each page a per-run key that every message
// must carry; without the window (unit tests) calls are rejected.

export type Desinscrever = () => void;

interface CanalDaJanela {
  chave: string;
  automacao: boolean;
  // The window loaded the page again after the page's process ended.
  recarregada?: boolean;
  // Automation with a fixed clock: the program's "now", "AAAA-MM-DDTHH:MM:SS".
  agora?: string | null;
}

interface Manipulador {
  postMessage(mensagem: string): Promise<unknown>;
}

interface JanelaComPonte {
  __quorlane?: CanalDaJanela;
  __quorlaneEvento?: (nome: string, dados: string) => void;
  __ponte?: unknown;
  webkit?: { messageHandlers?: Record<string, Manipulador | undefined> };
}

const janela = globalThis as unknown as JanelaComPonte;

export const SEM_JANELA = "a janela do Quorlane Tools não está disponível";

// A failure as the page shows it: a text stays itself, an error gives its
// message, anything else its text form.
export function mensagemDoErro(erro: unknown): string {
  if (typeof erro === "string") return erro;
  if (erro instanceof Error) return erro.message;
  return String(erro);
}

// The window answers {"ok":true,"valor":...} or {"ok":false,"erro":"..."}.
export function abrirEnvelope<T>(resposta: unknown): T {
  if (typeof resposta !== "string") throw "resposta inválida da janela";
  const envelope = JSON.parse(resposta) as { ok: boolean; valor?: T; erro?: unknown };
  if (envelope.ok) return envelope.valor as T;
  throw typeof envelope.erro === "string" ? envelope.erro : mensagemDoErro(envelope.erro);
}

// Calls a command (or, with a "plugin:" name, a service of the window).
// Resolves with the reply; rejects with the Portuguese text, unchanged.
export function invocar<T = unknown>(nome: string, argumentos: Record<string, unknown> = {}): Promise<T> {
  const canal = janela.webkit?.messageHandlers?.quorlane;
  const chave = janela.__quorlane?.chave;
  if (!canal || !chave) return Promise.reject(SEM_JANELA);
  let mensagem: string;
  try {
    mensagem = JSON.stringify({ chave, nome, argumentos });
  } catch (e) {
    return Promise.reject(mensagemDoErro(e));
  }
  return canal.postMessage(mensagem).then(
    (resposta) => {
      let valor: T;
      try {
        valor = abrirEnvelope<T>(resposta);
      } catch (e) {
        contarRecusa(nome, mensagemDoErro(e));
        throw e;
      }
      contarFeito(nome);
      return valor;
    },
    (e: unknown) => Promise.reject(mensagemDoErro(e)),
  );
}

const feitos = new Set<(nome: string) => void>();
const recusas = new Set<(nome: string, texto: string) => void>();

// Listens to every command the program carried out (answered without a
// rejection), told before the caller hears the answer.
export function acompanharComandos(ouvinte: (nome: string) => void): Desinscrever {
  feitos.add(ouvinte);
  return () => {
    feitos.delete(ouvinte);
  };
}

// Listens to every command the program refused, with its text, told before
// the caller hears the refusal.
export function acompanharRecusas(ouvinte: (nome: string, texto: string) => void): Desinscrever {
  recusas.add(ouvinte);
  return () => {
    recusas.delete(ouvinte);
  };
}

// Each listener hears it; one that throws keeps no other from hearing.
function contarAos<A extends unknown[]>(ouvintes: Set<(...a: A) => void>, ...a: A): void {
  for (const ouvinte of [...ouvintes]) {
    try {
      ouvinte(...a);
    } catch (e) {
      console.error(e);
    }
  }
}

const contarFeito = (nome: string) => contarAos(feitos, nome);
const contarRecusa = (nome: string, texto: string) => contarAos(recusas, nome, texto);

const ouvintes = new Map<string, Set<(dados: unknown) => void>>();

// Listens to an event of the program; the result ends the subscription.
export function escutar<T = unknown>(evento: string, ouvinte: (dados: T) => void): Desinscrever {
  let lista = ouvintes.get(evento);
  if (!lista) {
    lista = new Set();
    ouvintes.set(evento, lista);
  }
  const f = ouvinte as (dados: unknown) => void;
  lista.add(f);
  return () => {
    lista.delete(f);
  };
}

// Called by the window with the event's name and its payload as JSON text.
export function receberEvento(nome: string, dados: string): void {
  const lista = ouvintes.get(nome);
  if (!lista || lista.size === 0) return;
  let valor: unknown;
  try {
    valor = JSON.parse(dados);
  } catch {
    return;
  }
  for (const ouvinte of [...lista]) {
    try {
      ouvinte(valor);
    } catch (e) {
      console.error(e);
    }
  }
}

// Whether this page was loaded again by the window after the previous one
// ended by itself: what was typed there and not stored is gone.
export function paginaRecarregada(): boolean {
  return janela.__quorlane?.recarregada === true;
}

// The program's fixed "now" when the window runs the end-to-end tests with
// a fixed clock; null everywhere else, where the page reads its own clock.
export function agoraDaJanela(): string | null {
  const agora = janela.__quorlane?.agora;
  return janela.__quorlane?.automacao === true && typeof agora === "string" && /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$/.test(agora)
    ? agora
    : null;
}

// The address under which the page shows a local file (a photo, the logo).
// The window serves it only inside the allowed folder and file.
export function enderecoDoArquivo(caminho: string): string {
  const partes = caminho.split("/").map((parte) => encodeURIComponent(parte));
  const absoluto = caminho.startsWith("/") ? partes.join("/") : "/" + partes.join("/");
  return "appimg://localhost" + absoluto;
}

export function instalarPonte(): void {
  janela.__quorlaneEvento = receberEvento;
  // The end-to-end tests reach the bridge itself, not a copy of it.
  if (janela.__quorlane?.automacao) {
    janela.__ponte = Object.freeze({ invocar, escutar, enderecoDoArquivo, mensagemDoErro });
  }
}
