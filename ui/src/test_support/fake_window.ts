// The window's side of the command channel, for tests: answers each command
// by name the way the program does ({"ok":true,"valor":...} or a rejection
// with the Portuguese text).

export type Responder = (argumentos: Record<string, unknown>) => unknown;

export interface Chamada {
  nome: string;
  argumentos: Record<string, unknown>;
}

const global = globalThis as Record<string, unknown>;

export function instalarJanelaFalsa(respostas: Record<string, Responder>): { chamadas: Chamada[] } {
  const chamadas: Chamada[] = [];
  global.__quorlane = { chave: "k".repeat(64), automacao: false };
  global.webkit = {
    messageHandlers: {
      quorlane: {
        postMessage: async (mensagem: string) => {
          const { nome, argumentos } = JSON.parse(mensagem) as Chamada;
          chamadas.push({ nome, argumentos });
          const responder = respostas[nome];
          if (!responder) return JSON.stringify({ ok: false, erro: `Command ${nome} not found` });
          try {
            const valor = await responder(argumentos);
            return JSON.stringify({ ok: true, valor: valor ?? null });
          } catch (e) {
            return JSON.stringify({ ok: false, erro: String(e) });
          }
        },
      },
    },
  };
  return { chamadas };
}

export function removerJanelaFalsa(): void {
  delete global.webkit;
  delete global.__quorlane;
}

// A promise the test settles when it wants to.
export function adiada<T = unknown>() {
  let resolver!: (v: T) => void;
  let rejeitar!: (e: unknown) => void;
  const promessa = new Promise<T>((ok, falha) => {
    resolver = ok;
    rejeitar = falha;
  });
  return { promessa, resolver, rejeitar };
}
