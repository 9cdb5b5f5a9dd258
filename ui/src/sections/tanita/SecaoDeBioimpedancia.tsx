import "./tanita.css";

import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { escutar, invocar, mensagemDoErro } from "../../bridge/bridge";
import type { ReportHeader, Sexo } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { Aviso } from "../../widgets/Aviso";
import { ConferirLados } from "./ConferirLados";
import { LaudoDeBioimpedancia } from "./LaudoDeBioimpedancia";
import {
  CARTAO_REMOVIDO,
  CARTAO_SEM_PESAGENS,
  dataEHora,
  marcasDasPesagens,
  pesagensPorSlot,
  pesoCurto,
  textoDaSuspeita,
} from "./bioimpedance_texts";
import { TelaDoPaciente } from "./TelaDoPaciente";
import type {
  Avaliacao,
  Cartao,
  DuvidaDaPesagem,
  LocalDoCartao,
  Measurement,
  PesagemEscolhida,
  RespostaDaTela,
} from "./types";
import { copiarTexto } from "../../kit/clipboard";
import { abrirDialogoDePasta } from "../../kit/dialog";

export type PropsDaSecaoDeBioimpedancia = {
  nome: string;
  aoDetectarSexo: (s: Sexo) => void;
  cabecalho: ReportHeader;
  // The weighing picked on an earlier visit to the section, and where a new
  // pick goes; without them each visit starts at the card's last weighing.
  pesagem?: PesagemEscolhida | null;
  aoEscolherPesagem?: (p: PesagemEscolhida) => void;
};

// The weighing shown when a card opens: the one the clinician picked on this
// card, while the card still has it, else the card's last.
function pesagemAoAbrir(cartao: Cartao, escolhida: PesagemEscolhida | null): number | null {
  const lembrada =
    escolhida && escolhida.dataDir === cartao.location.dataDir
      ? cartao.measurements.find((m) => m.id === escolhida.id && m.measuredAt === escolhida.measuredAt)
      : undefined;
  return (lembrada ?? cartao.measurements.at(-1))?.id ?? null;
}

export const EVENTO_DE_CARTOES = "cartoes-alterados";

// The scale's memory card: its weighings by slot, the chosen one's report,
// storing and copying it, and the full-screen view for the patient.
export function SecaoDeBioimpedancia({
  nome,
  aoDetectarSexo,
  cabecalho,
  pesagem = null,
  aoEscolherPesagem,
}: PropsDaSecaoDeBioimpedancia) {
  const [cartao, setCartao] = useState<Cartao | null>(null);
  const [cartoes, setCartoes] = useState<LocalDoCartao[]>([]);
  const [escolhido, setEscolhido] = useState<number | null>(null);
  const [laudo, setLaudo] = useState<Avaliacao | null>(null);
  const [erro, setErro] = useState<string | null>(null);
  const [telaAberta, setTelaAberta] = useState(false);
  const [conferindo, setConferindo] = useState(false);
  const copia = useAcao();
  const guarda = useAcao();

  // Event handlers and late answers read these, not a stale render's values.
  const vivo = useRef(true);
  const cartaoAberto = useRef<Cartao | null>(null);
  const pesagemLembrada = useRef(pesagem);
  pesagemLembrada.current = pesagem;

  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);

  const abrirCartao = useCallback(async (caminho: string) => {
    let lido: Cartao;
    try {
      lido = await invocar<Cartao>("abrir_cartao", { caminho });
    } catch (e) {
      if (vivo.current) setErro(mensagemDoErro(e));
      return;
    }
    if (!vivo.current) return;
    cartaoAberto.current = lido;
    setCartao(lido);
    setErro(lido.measurements.length === 0 ? CARTAO_SEM_PESAGENS : null);
    setEscolhido(pesagemAoAbrir(lido, pesagemLembrada.current));
  }, []);

  useEffect(() => {
    let atual = true;
    const detectar = () =>
      invocar<LocalDoCartao[]>("detectar_cartoes").then(
        (lista) => {
          if (atual) setCartoes(lista);
          return atual ? lista : null;
        },
        () => null,
      );
    const semCartaoInicial = () =>
      void detectar().then((lista) => {
        if (atual && lista?.length === 1 && !cartaoAberto.current) void abrirCartao(lista[0].dataDir);
      });
    invocar<LocalDoCartao | null>("cartao_inicial").then(
      (inicial) => {
        if (!atual) return;
        if (!inicial) return semCartaoInicial();
        void abrirCartao(inicial.dataDir);
        void detectar();
      },
      () => {
        if (atual) semCartaoInicial();
      },
    );
    const desinscrever = escutar<LocalDoCartao[]>(EVENTO_DE_CARTOES, (lista) => {
      if (!atual) return;
      setCartoes(lista);
      const aberto = cartaoAberto.current;
      if (!aberto) {
        if (lista.length === 1) void abrirCartao(lista[0].dataDir);
      } else if (!lista.some((c) => c.dataDir === aberto.location.dataDir)) {
        cartaoAberto.current = null;
        setCartao(null);
        setEscolhido(null);
        setLaudo(null);
        setTelaAberta(false);
        setErro(CARTAO_REMOVIDO);
      }
    });
    return () => {
      atual = false;
      desinscrever();
    };
  }, [abrirCartao]);

  const exame: Measurement | null = useMemo(
    () => cartao?.measurements.find((m) => m.id === escolhido) ?? null,
    [cartao, escolhido],
  );

  useEffect(() => {
    if (!exame) {
      setLaudo(null);
      return;
    }
    let atual = true;
    invocar<Avaliacao>("avaliar_exame", { exame }).then(
      (avaliacao) => {
        if (atual) setLaudo(avaliacao);
      },
      (e: unknown) => {
        if (atual) setErro(mensagemDoErro(e));
      },
    );
    return () => {
      atual = false;
    };
  }, [exame]);

  const duvida = useComando<DuvidaDaPesagem | null>("conferir_pesagem", { nome, exame });
  const tela = useComando<RespostaDaTela>("tela_do_paciente", { nome, exame });

  useEffect(() => {
    if (!telaAberta) return;
    const aoTeclar = (e: KeyboardEvent) => {
      if (e.key === "Escape") setTelaAberta(false);
    };
    window.addEventListener("keydown", aoTeclar);
    return () => window.removeEventListener("keydown", aoTeclar);
  }, [telaAberta]);

  const focar = useCallback((el: HTMLDivElement | null) => el?.focus(), []);
  const marcas = useMemo(() => marcasDasPesagens(cartao?.checks ?? []), [cartao]);
  const slots = useMemo(() => pesagensPorSlot(cartao?.measurements ?? []), [cartao]);

  // A failed copy reports nothing: the notice simply does not come.
  const copiar = (comCabecalho: boolean) =>
    copia.executar(comCabecalho ? "Copiado com cabeçalho." : "Copiado.", async () => {
      if (!exame) return null;
      try {
        const texto = await invocar<string>("linha_para_planilha", { exame, nome, comCabecalho });
        await copiarTexto(texto);
        return true;
      } catch {
        return null;
      }
    });

  const guardar = () =>
    guarda.executar("Guardado no histórico.", async () => {
      if (!exame) return null;
      try {
        await invocar("guardar_exame", { nome, exame });
        return true;
      } catch (e) {
        if (vivo.current) setErro(mensagemDoErro(e));
        return null;
      }
    });

  // Only the clinician's pick says whose weighing this is: the header's sex
  // follows it, and the next visit to the section opens on it again. The
  // weighing chosen when a card opens changes neither.
  const escolher = (p: Measurement) => {
    setEscolhido(p.id);
    aoDetectarSexo(p.sex);
    if (cartao) aoEscolherPesagem?.({ dataDir: cartao.location.dataDir, id: p.id, measuredAt: p.measuredAt });
  };

  const escolherPasta = async () => {
    let pasta: string | null;
    try {
      pasta = await abrirDialogoDePasta("Selecione a pasta TANITA do cartão");
    } catch (e) {
      if (vivo.current) setErro(mensagemDoErro(e));
      return;
    }
    if (pasta && vivo.current) void abrirCartao(pasta);
  };

  return (
    <div className="tanita">
      <div className="acoes">
        <button type="button" className="secundario" onClick={() => void escolherPasta()}>
          Abrir pasta TANITA…
        </button>
        {cartoes.map((c) => (
          <button key={c.dataDir} type="button" className="secundario" onClick={() => void abrirCartao(c.dataDir)}>
            {`Cartão em ${c.label}`}
          </button>
        ))}
        {laudo && (
          <>
            <button type="button" className="secundario" onClick={() => void copiar(false)}>
              Copiar para planilha
            </button>
            <button type="button" className="secundario" onClick={() => void copiar(true)}>
              Copiar com cabeçalho
            </button>
            <button type="button" className="secundario" onClick={() => void guardar()}>
              Guardar no histórico
            </button>
            <button
              type="button"
              className="secundario"
              title="Abre a leitura em tela cheia, para virar o monitor para a paciente."
              onClick={() => setTelaAberta(true)}
            >
              Mostrar à paciente
            </button>
            <button
              type="button"
              className="secundario"
              title="Compara o que o app leu de cada lado com o visor da balança."
              onClick={() => setConferindo((c) => !c)}
            >
              {conferindo ? "Fechar conferência" : "Conferir lados"}
            </button>
            <button type="button" onClick={() => window.print()}>
              Imprimir ou salvar PDF
            </button>
          </>
        )}
        <Aviso estado={copia.estado} />
        <Aviso estado={guarda.estado} />
      </div>

      {erro && <p className="avisos">{erro}</p>}

      {cartao && cartao.checks.length > 0 && (
        <ul className="avisos conferencias-do-cartao">
          {cartao.checks.map((c, i) => (
            <li key={i}>
              <strong>{`Slot ${c.slot}:`}</strong>
              {` ${textoDaSuspeita(c)}. Confira se o cartão tem pesagem de outra pessoa antes de guardar no histórico.`}
            </li>
          ))}
        </ul>
      )}

      {cartao && cartao.errors.length > 0 && (
        <ul className="avisos erros-do-cartao">
          {cartao.errors.map((e, i) => (
            <li key={i}>{`Slot ${e.slot}, linha ${e.line}: ${e.reason}`}</li>
          ))}
        </ul>
      )}

      {telaAberta && tela.dados && (
        <div
          className="cortina tela-cheia"
          role="button"
          tabIndex={0}
          ref={focar}
          onClick={() => setTelaAberta(false)}
          onKeyDown={(e) => {
            if (e.key === "Enter" || e.key === " ") setTelaAberta(false);
          }}
        >
          <TelaDoPaciente tela={tela.dados} nome={nome} />
          <p className="fechar-tela">Clique para fechar</p>
        </div>
      )}

      <div className="tanita-corpo">
        <nav className="exames">
          {slots.length === 0 ? (
            <p className="pendente">Nenhuma pesagem carregada.</p>
          ) : (
            slots.map(({ slot, pesagens }) => (
              <div key={slot} className="slot">
                <h3>{`Slot ${slot}`}</h3>
                {pesagens.map((p) => {
                  const marca = marcas.get(p.id);
                  return (
                    <button
                      key={p.id}
                      type="button"
                      className={p.id === escolhido ? "ativa" : undefined}
                      onClick={() => escolher(p)}
                    >
                      {dataEHora(p.measuredAt)}
                      {marca && (
                        <span className="etiqueta atencao" title={marca}>
                          conferir
                        </span>
                      )}
                      <small>{`${pesoCurto(p.weightKg)} kg`}</small>
                    </button>
                  );
                })}
              </div>
            ))
          )}
        </nav>
        <div className="laudo-area">
          {nome.trim() !== "" && duvida.dados && (
            <p className="avisos">
              {`Confira o paciente: ${duvida.dados.detail}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`}
            </p>
          )}
          {conferindo && exame && <ConferirLados exame={exame} />}
          {laudo ? (
            <LaudoDeBioimpedancia laudo={laudo} nome={nome} cabecalho={cabecalho} />
          ) : (
            <p className="pendente">Insira o cartão SD da balança ou abra a pasta TANITA para ver as pesagens.</p>
          )}
        </div>
      </div>
    </div>
  );
}
