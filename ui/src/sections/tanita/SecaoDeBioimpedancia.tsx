import "./tanita.css";

import { useCallback, useEffect, useMemo, useRef, useState, type SetStateAction } from "react";

import { escutar, invocar } from "../../bridge/bridge";
import type { ReportHeader, Sexo } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { useConfirmarPaciente, useDonoDosDados, usePacienteAceito } from "../../kit/accepted_patient";
import { chaveDoPaciente } from "../../kit/patient_search";
import { Aviso } from "../../widgets/Aviso";
import { usePergunta, type Pergunta } from "../../widgets/DialogoDePergunta";
import { ConferirLados } from "./ConferirLados";
import { LaudoDeBioimpedancia } from "./LaudoDeBioimpedancia";
import {
  CARTAO_REMOVIDO,
  CARTAO_SEM_PESAGENS,
  conferenciaDaSuspeita,
  dataEHora,
  marcasDasPesagens,
  pesagemMaisNova,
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
  MarcaDaPesagem,
  Measurement,
  PesagemEscolhida,
  RespostaDaTela,
} from "./types";
import { copiarTexto } from "../../kit/clipboard";
import { abrirDialogoDePasta } from "../../kit/dialog";
import { definirConferenciaDaSecao } from "../../kit/printing";
import { mensagemNaSecao } from "../../kit/patients_folder_reach";

export type PropsDaSecaoDeBioimpedancia = {
  nome: string;
  aoDetectarSexo: (s: Sexo) => void;
  // Told before a weighing is stored over a doubt: it says nothing of her sex.
  aoGuardarPesagemDuvidosa?: () => void;
  cabecalho: ReportHeader;
  // The weighing shown when the section was last left, and where the one
  // shown now is kept; without them each visit starts at the card's newest.
  pesagem?: PesagemEscolhida | null;
  aoEscolherPesagem?: (p: SetStateAction<PesagemEscolhida | null>) => void;
};

const marca = (m: MarcaDaPesagem): MarcaDaPesagem => ({ id: m.id, measuredAt: m.measuredAt });
const mesma = (a: MarcaDaPesagem, b: MarcaDaPesagem | undefined) =>
  b !== undefined && a.id === b.id && a.measuredAt === b.measuredAt;

// Who the weighing is shown for: the typed name's key, the guard's accepted
// patient and that patient's name key (both null without the shell).
export interface QuemVe {
  paciente: string;
  identidade: number | null;
  aceito: string | null;
}

// What the shell keeps of the weighing shown on this card for this patient;
// `escolhida` when the clinician picked it (not the card on opening).
function lembrar(cartao: Cartao, m: Measurement, quem: QuemVe, escolhida = false): PesagemEscolhida {
  const ultima = cartao.measurements.at(-1) ?? m;
  return {
    dataDir: cartao.location.dataDir,
    ...marca(m),
    ultima: marca(ultima),
    paciente: quem.paciente,
    identidade: quem.identidade,
    escolhida,
  };
}

// The weighing kept from the last visit, when the card opened on coming back
// is still the one it was on: the same patient (the same one accepted, and
// the name typed is either the one it was shown under or the accepted
// one: a name typed meanwhile and not yet settled is not known to be the
// same patient), the same card folder, never taken out meanwhile (the shell
// forgets it then), still ending with the same weighing and still holding
// this one. Otherwise none: the card's newest weighing is shown.
export function pesagemAoVoltar(
  cartao: Cartao,
  lembrada: PesagemEscolhida | null,
  quem: QuemVe,
): Measurement | undefined {
  if (!lembrada || lembrada.identidade !== quem.identidade) return undefined;
  if (lembrada.paciente !== quem.paciente && quem.aceito !== quem.paciente) return undefined;
  if (lembrada.dataDir !== cartao.location.dataDir) return undefined;
  if (!mesma(lembrada.ultima, cartao.measurements.at(-1))) return undefined;
  return cartao.measurements.find((m) => mesma(lembrada, m));
}

export const EVENTO_DE_CARTOES = "cartoes-alterados";

// The scale's memory card: its weighings by slot, the chosen one's report,
// storing and copying it, and the full-screen view for the patient.
export function SecaoDeBioimpedancia({
  nome,
  aoDetectarSexo,
  aoGuardarPesagemDuvidosa,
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
  const confirmarPaciente = useConfirmarPaciente(nome);
  const antesDeGuardar = usePergunta(useDonoDosDados(nome));

  // Event handlers and late answers read these, not a stale render's values.
  const vivo = useRef(true);
  const cartaoAberto = useRef<Cartao | null>(null);
  // The weighing kept from the last visit, as it was when the section was
  // entered; the first card opened in this visit uses it up, so a weighing
  // this visit chose itself is never taken for one brought back.
  const daVisitaAnterior = useRef(pesagem);
  const aceito = usePacienteAceito();
  const paciente = chaveDoPaciente(nome);
  const identidade = aceito?.identidade ?? null;
  const quem: QuemVe = { paciente, identidade, aceito: aceito ? chaveDoPaciente(aceito.aceito) : null };
  const quemVeAgora = useRef(quem);
  quemVeAgora.current = quem;
  const lembrarPesagem = useRef(aoEscolherPesagem);
  lembrarPesagem.current = aoEscolherPesagem;
  const detectarSexo = useRef(aoDetectarSexo);
  detectarSexo.current = aoDetectarSexo;
  const escolhidoAgora = useRef<number | null>(null);
  // Whom the header's sex is for: the patient the guard accepted, else the
  // name typed.
  const paraQuemOSexo = aceito && aceito.aceito !== "" ? aceito.aceito : nome;
  const sexoParaQuem = useRef(paraQuemOSexo);
  sexoParaQuem.current = paraQuemOSexo;

  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);

  // `aoVoltar`: the opening that comes with entering the section, the only
  // one that may bring back the weighing kept from the last visit.
  const abrirCartao = useCallback(async (caminho: string, aoVoltar = false) => {
    let lido: Cartao;
    try {
      lido = await invocar<Cartao>("abrir_cartao", { caminho });
    } catch (e) {
      if (vivo.current) setErro(mensagemNaSecao(e));
      return;
    }
    if (!vivo.current) return;
    const lembrada = daVisitaAnterior.current;
    daVisitaAnterior.current = null;
    const trazida = aoVoltar ? pesagemAoVoltar(lido, lembrada, quemVeAgora.current) : undefined;
    const escolhida = trazida ?? pesagemMaisNova(lido.measurements);
    // A pick of the clinician's brought back is hers still; the card's own is nobody's.
    const peloClinico = trazida !== undefined && lembrada !== null && lembrada.escolhida;
    cartaoAberto.current = lido;
    escolhidoAgora.current = escolhida?.id ?? null;
    setCartao(lido);
    setErro(lido.measurements.length === 0 ? CARTAO_SEM_PESAGENS : null);
    setEscolhido(escolhida?.id ?? null);
    lembrarPesagem.current?.(escolhida ? lembrar(lido, escolhida, quemVeAgora.current, peloClinico) : null);
  }, []);

  // A new spelling or another patient keeps the card and the weighing shown
  // (the weighing may be picked before the name is typed); what is kept for
  // the next visit goes with the name it is now shown under and the patient
  // the guard accepted (the shell forgets it when that is another person).
  useEffect(() => {
    const aberto = cartaoAberto.current;
    const m = aberto?.measurements.find((x) => x.id === escolhidoAgora.current);
    if (!aberto || !m) return;
    const agora = quemVeAgora.current;
    lembrarPesagem.current?.((p) =>
      p && mesma(p, m) && p.dataDir === aberto.location.dataDir
        ? p.paciente === agora.paciente && p.identidade === agora.identidade
          ? p
          : { ...p, paciente: agora.paciente, identidade: agora.identidade }
        : lembrar(aberto, m, agora),
    );
  }, [paciente, identidade]);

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
        if (atual && lista?.length === 1 && !cartaoAberto.current) void abrirCartao(lista[0].dataDir, true);
      });
    invocar<LocalDoCartao | null>("cartao_inicial").then(
      (inicial) => {
        if (!atual) return;
        if (!inicial) return semCartaoInicial();
        void abrirCartao(inicial.dataDir, true);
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
        escolhidoAgora.current = null;
        lembrarPesagem.current?.(null);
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
        if (atual) setErro(mensagemNaSecao(e));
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
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      try {
        const texto = await invocar<string>("linha_para_planilha", { exame, nome: paraQuem, comCabecalho });
        await copiarTexto(texto);
        return true;
      } catch {
        return null;
      }
    });

  // What may make the weighing another person's, for the patient settled:
  // the identity check asked again for her and this weighing (neither an
  // answer on its way nor one for the name before decides it), and the
  // card's own flag on it (a slot that changes sex, height or age), which
  // holds whoever it is stored for. Empty when nothing does.
  const duvidasDaPesagem = async (paraQuem: string, m: Measurement): Promise<string[]> => {
    const conferida = await invocar<DuvidaDaPesagem | null>("conferir_pesagem", { nome: paraQuem, exame: m });
    const doCartao = marcasDasPesagens(cartaoAberto.current?.checks ?? []).get(m.id);
    return [...(conferida ? [conferida.detail] : []), ...(doCartao ? [`o cartão marca esta pesagem: ${doCartao}`] : [])];
  };
  const duvidasAgora = useRef(duvidasDaPesagem);
  duvidasAgora.current = duvidasDaPesagem;

  // The weighing goes to the patient whose name stands accepted, and a
  // weighing that may be another person's (duvidasDaPesagem) is stored only
  // once the clinician says so; it then says nothing of her sex.
  const guardar = () =>
    guarda.executar("Guardado no histórico.", async () => {
      if (!exame) return null;
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      try {
        const duvidas = await duvidasDaPesagem(paraQuem, exame);
        if (duvidas.length > 0) {
          if (!(await antesDeGuardar.perguntar(perguntaDaDuvida(paraQuem, duvidas, "guardar")))) return null;
          aoGuardarPesagemDuvidosa?.();
        }
        await invocar("guardar_exame", { nome: paraQuem, exame });
        return true;
      } catch (e) {
        if (vivo.current) setErro(mensagemNaSecao(e));
        return null;
      }
    });

  // Printing the report asks what storing it asks: on paper the weighing
  // carries her name and her sex as the weighing gives it.
  const exameAgora = useRef(exame);
  exameAgora.current = exame;
  const perguntarAgora = useRef(antesDeGuardar.perguntar);
  perguntarAgora.current = antesDeGuardar.perguntar;
  const confirmarAgora = useRef(confirmarPaciente);
  confirmarAgora.current = confirmarPaciente;
  useEffect(
    () =>
      definirConferenciaDaSecao(async () => {
        const m = exameAgora.current;
        if (!m) return true;
        const paraQuem = await confirmarAgora.current();
        if (paraQuem === null) return false;
        let duvidas: string[];
        try {
          duvidas = await duvidasAgora.current(paraQuem, m);
        } catch (e) {
          if (vivo.current) setErro(mensagemNaSecao(e));
          return false;
        }
        return duvidas.length === 0 || perguntarAgora.current(perguntaDaDuvida(paraQuem, duvidas, "imprimir"));
      }),
    [],
  );

  // The header's sex follows a weighing the clinician picks, once the
  // identity check finds nothing against it for the patient it is for; the
  // card's own pick on opening, a weighing brought back, one the check doubts
  // and an answer for a pick or a patient since replaced leave it alone.
  const escolher = (p: Measurement) => {
    if (!cartao || p.id === escolhido) return;
    escolhidoAgora.current = p.id;
    setEscolhido(p.id);
    aoEscolherPesagem?.(lembrar(cartao, p, quem, true));
    // A weighing the card flags may be anyone's.
    if (marcas.has(p.id)) return;
    const paraQuem = sexoParaQuem.current;
    const identidadeAgora = quem.identidade;
    invocar<DuvidaDaPesagem | null>("conferir_pesagem", { nome: paraQuem, exame: p }).then(
      (d) => {
        const mesmo =
          vivo.current &&
          escolhidoAgora.current === p.id &&
          quemVeAgora.current.identidade === identidadeAgora &&
          chaveDoPaciente(sexoParaQuem.current) === chaveDoPaciente(paraQuem);
        if (mesmo && d === null) detectarSexo.current(p.sex);
      },
      () => {},
    );
  };

  const escolherPasta = async () => {
    let pasta: string | null;
    try {
      pasta = await abrirDialogoDePasta("Selecione a pasta TANITA do cartão");
    } catch (e) {
      if (vivo.current) setErro(mensagemNaSecao(e));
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
      {antesDeGuardar.dialogo}

      {erro && <p className="avisos">{erro}</p>}

      {cartao && cartao.checks.length > 0 && (
        <ul className="avisos conferencias-do-cartao">
          {cartao.checks.map((c, i) => (
            <li key={i}>
              <strong>{`Slot ${c.slot}:`}</strong>
              {` ${textoDaSuspeita(c)}. ${conferenciaDaSuspeita(c)}`}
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

// The question before storing or printing a weighing that may be someone
// else's, with each reason for the doubt.
export function perguntaDaDuvida(nome: string, duvidas: readonly string[], acao: "guardar" | "imprimir"): Pergunta {
  const quem = nome.trim();
  const guardar = acao === "guardar";
  return {
    titulo: guardar ? "Guardar esta pesagem mesmo assim?" : "Imprimir esta pesagem mesmo assim?",
    texto: (
      <>
        Confira o paciente: {duvidas.join("; ")}. Se for outra pessoa,{" "}
        {guardar ? "guardar esta pesagem no histórico de " : "imprimir esta pesagem com o nome de "}
        <strong>{quem}</strong> misturaria os prontuários.
      </>
    ),
    nota: `Escolha no cartão a pesagem de quem está na consulta, ou corrija o nome no topo, antes de ${
      guardar ? "guardar" : "imprimir"
    }.`,
    confirmar: guardar ? `Guardar em ${quem}` : `Imprimir para ${quem}`,
  };
}
